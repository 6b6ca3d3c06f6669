#pragma once

#include "platform/capture/CaptureDevice.h"
#include "platform/capture/sim/FrameSource.h"
#include "platform/capture/VideoDataOutput.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace tempello::capture {

// Carries the frames of one camera device to one video output. Changes made
// between beginConfiguration() and commitConfiguration() take effect together
// at the commit; outside a configuration each takes effect at once. While
// running, a change restarts the delivery with the new input, format, size
// and orientation. Frames come at the active format's frame rate.
//
// The scene's clock runs from the session's creation, across restarts. A new
// active format set outside a configuration while running shows at the next
// commit or start. Callable from any thread; the frame handler may read the
// session but must not change it (a change waits for the frame in flight).
class CaptureSession {
 public:
  CaptureSession() = default;
  ~CaptureSession();  // stops
  CaptureSession(const CaptureSession&) = delete;
  CaptureSession& operator=(const CaptureSession&) = delete;

  void beginConfiguration();
  void commitConfiguration();

  // One input at a time; the device must outlive its time in the session.
  bool canAddInput(const CaptureDevice& device) const;
  bool addInput(CaptureDevice& device);  // false when it cannot be added
  void removeInput(const CaptureDevice& device);
  CaptureDevice* input() const;

  // One output at a time; it must outlive its time in the session.
  bool canAddOutput(const VideoDataOutput& output) const;
  bool addOutput(VideoDataOutput& output);  // false when it cannot be added
  void removeOutput(const VideoDataOutput& output);

  // Running without an input or a handled output delivers nothing.
  void startRunning();
  void stopRunning();
  bool isRunning() const;

  // Called, on the camera's thread, when the input stops delivering for good
  // while running (unplugged, failed), with a message for the user. The
  // session stays running without frames until it is stopped or reconfigured.
  void setLostHandler(std::function<void(const std::string& why)> handler);

 private:
  // Runs `change` on the session's state; when it reports a change, brings
  // the delivery in line. Returns what `change` reported.
  template <typename Change>
  bool change(Change&& change);
  // Stops the delivery and starts it afresh from the state, unless a
  // configuration is open on a running session.
  void restartDelivery();
  void reportLost(const std::string& why);

  std::mutex deliveryMutex_;  // held while the delivery is replaced
  mutable std::mutex mutex_;  // guards the state below except the delivery
  CaptureDevice* input_ = nullptr;
  VideoDataOutput* output_ = nullptr;
  int configurationDepth_ = 0;
  bool running_ = false;
  std::function<void(const std::string& why)> lostHandler_;
  std::unique_ptr<FrameStream> delivery_;
  const std::chrono::steady_clock::time_point created_ = std::chrono::steady_clock::now();
};

}  // namespace tempello::capture
