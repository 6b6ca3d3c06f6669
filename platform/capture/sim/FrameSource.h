#pragma once

#include "platform/capture/CameraBackend.h"
#include "platform/capture/FramePacer.h"
#include "platform/capture/sim/Scene.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/imaging/PixelBuffer.h"
#include "platform/imaging/PixelBufferPool.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tempello::capture {

// Delivers the pictures of a scene at a steady rate, one frame at a time, on a
// serial queue: the simulated camera's sensor. When the handler cannot keep up,
// frames are skipped evenly (FramePacer), never queued up behind the others;
// stop() says on the console how many were skipped.
class FrameSource final : public FrameStream {
 public:
  using FrameHandler = std::function<void(imaging::PixelBufferPtr frame)>;

  FrameSource(std::unique_ptr<Scene> scene, int width, int height, double framesPerSecond);
  ~FrameSource() override;  // stops

  // Frames go to `handler` on `queue`, which must outlive the source.
  void start(dispatch::DispatchQueue& queue, FrameHandler handler);
  void stop();

  std::int64_t framesDelivered() const { return delivered_; }

 private:
  void run(dispatch::DispatchQueue& queue, FrameHandler handler);
  imaging::PixelBufferPtr freeBuffer();

  std::unique_ptr<Scene> scene_;
  int width_;
  int height_;
  double framesPerSecond_;
  std::atomic<bool> running_ = false;
  std::atomic<int> framesWithHandler_ = 0;
  std::mutex pacerMutex_;
  FramePacer pacer_;
  std::atomic<std::int64_t> delivered_ = 0;
  imaging::PixelBufferPool pool_{6};
  std::thread thread_;
};

}  // namespace tempello::capture
