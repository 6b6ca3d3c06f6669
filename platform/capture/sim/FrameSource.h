#pragma once

#include "platform/capture/CameraBackend.h"
#include "platform/capture/FrameDelivery.h"
#include "platform/capture/sim/Scene.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/imaging/PixelBuffer.h"

#include <atomic>
#include <memory>
#include <thread>

namespace tempello::capture {

// Draws the pictures of a scene at a steady rate and hands them on through a
// FrameDelivery: the simulated camera's sensor.
class FrameSource final : public FrameStream {
 public:
  using FrameHandler = FrameDelivery::FrameHandler;

  FrameSource(std::unique_ptr<Scene> scene, int width, int height, double framesPerSecond);
  ~FrameSource() override;  // stops

  // Frames go to `handler` on `queue`, which must outlive the source.
  void start(dispatch::DispatchQueue& queue, FrameHandler handler);
  void stop();

  std::int64_t framesDelivered() const { return delivered_; }

 private:
  void run(FrameDelivery& delivery);

  std::unique_ptr<Scene> scene_;
  int width_;
  int height_;
  double framesPerSecond_;
  std::atomic<bool> running_ = false;
  std::unique_ptr<FrameDelivery> delivery_;
  std::int64_t delivered_ = 0;
  std::thread thread_;
};

}  // namespace tempello::capture
