#pragma once

#include "platform/capture/CaptureTypes.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/imaging/PixelBuffer.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

namespace tempello::capture {

class CaptureSession;

// The link between the session's input and its video output.
class VideoConnection {
 public:
  // Portrait frames are taller than wide, the scene upright in them; otherwise
  // frames are landscape, as the sensor reports its formats.
  void setPortrait(bool portrait) { portrait_ = portrait; }
  bool isPortrait() const { return portrait_; }

 private:
  std::atomic<bool> portrait_ = false;
};

// Hands the session's frames, 32-bit BGRA, one at a time to a handler on a
// serial queue. Settings may change from any thread; while the session runs
// they take effect when it next starts or commits a configuration.
class VideoDataOutput {
 public:
  using FrameHandler = std::function<void(imaging::PixelBufferPtr frame)>;

  // `queue` must outlive the session's running.
  void setSampleBufferHandler(FrameHandler handler, dispatch::DispatchQueue& queue) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
    queue_ = &queue;
  }

  // The largest frame wanted, landscape like the formats; frames keep the
  // active format's proportions and are never larger than it. Without one,
  // frames have the format's full dimensions.
  void setDeliverySize(std::optional<Dimensions> size) {
    std::lock_guard lock(mutex_);
    deliverySize_ = size;
  }
  std::optional<Dimensions> deliverySize() const {
    std::lock_guard lock(mutex_);
    return deliverySize_;
  }

  // The connection to the session's input; none unless the output and an
  // input are both in a session.
  VideoConnection* connection() { return connected_ ? &connection_ : nullptr; }

 private:
  friend class CaptureSession;

  // What the session needs to start delivering.
  struct Delivery {
    FrameHandler handler;
    dispatch::DispatchQueue* queue = nullptr;
    std::optional<Dimensions> size;
    bool portrait = false;
  };
  Delivery delivery() const {
    std::lock_guard lock(mutex_);
    return {handler_, queue_, deliverySize_, connection_.isPortrait()};
  }

  mutable std::mutex mutex_;
  FrameHandler handler_;
  dispatch::DispatchQueue* queue_ = nullptr;
  std::optional<Dimensions> deliverySize_;
  VideoConnection connection_;
  std::atomic<bool> connected_ = false;
};

}  // namespace tempello::capture
