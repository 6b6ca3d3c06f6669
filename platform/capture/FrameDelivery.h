#pragma once

#include "platform/capture/FramePacer.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/imaging/PixelBuffer.h"
#include "platform/imaging/PixelBufferPool.h"

#include <atomic>
#include <functional>
#include <mutex>

namespace tempello::capture {

// Hands a camera's frames, one at a time, to a handler on a serial queue. When
// the handler cannot keep up, frames are skipped evenly (FramePacer), never
// queued up behind the others. The camera's thread asks frameDue() at each of
// its frame times and delivers the frames it is told to; destruction waits for
// the frames still with the handler and says on the console how many were
// skipped.
class FrameDelivery {
 public:
  using FrameHandler = std::function<void(imaging::PixelBufferPtr frame)>;

  // `queue` must outlive the delivery.
  FrameDelivery(double framesPerSecond, dispatch::DispatchQueue& queue, FrameHandler handler);
  ~FrameDelivery();
  FrameDelivery(const FrameDelivery&) = delete;
  FrameDelivery& operator=(const FrameDelivery&) = delete;

  // A frame time has come: whether its frame goes to the handler.
  bool frameDue();
  // A frame time passed with no frame to offer: it counts as skipped.
  void frameMissed();
  // A buffer for the next frame, reused once the handler and whoever it
  // handed the frame to are done with it; none without memory.
  imaging::PixelBufferPtr freeBuffer(int width, int height);
  // Queues the frame for the handler; only after frameDue() said yes.
  void deliver(imaging::PixelBufferPtr frame);
  // Waits for the frames still with the handler and says how many were
  // skipped; no frame is delivered after it. Destruction finishes too.
  void finish();

  std::int64_t framesDelivered() const { return delivered_; }

 private:
  dispatch::DispatchQueue& queue_;
  const FrameHandler handler_;
  std::mutex pacerMutex_;
  FramePacer pacer_;
  std::atomic<int> framesWithHandler_ = 0;
  std::atomic<std::int64_t> delivered_ = 0;
  imaging::PixelBufferPool pool_{6};
  bool finished_ = false;
};

}  // namespace tempello::capture
