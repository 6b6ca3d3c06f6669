/*
 * Passes camera frames to the handler through a dispatch queue and lets the pacer drop some when
 * handling is slow. frameDue asks the pacer, deliver queues the frame, and the queued task reports
 * its handling time back, which shapes later answers. The camera's thread and the queue both use
 * the pacer, so pacerMutex_ guards it.
 */
#include "platform/capture/FrameDelivery.h"

#include "platform/base/Log.h"

#include <chrono>
#include <string>
#include <utility>

namespace tempello::capture {

namespace {

// As many frames with the handler as the pacer ever allows: the frame is skipped.
constexpr int kSkipEveryFrame = 1 << 20;

}  // namespace

FrameDelivery::FrameDelivery(double framesPerSecond, dispatch::DispatchQueue& queue, FrameHandler handler)
    : queue_(queue), handler_(std::move(handler)), pacer_(FramePacer::Duration(1.0 / framesPerSecond)) {}

FrameDelivery::~FrameDelivery() { finish(); }

void FrameDelivery::finish() {
  if (std::exchange(finished_, true)) return;
  // Drained before pacerMutex_ is taken: the queued task locks it too, so holding it here would
  // block both for good.
  queue_.drain();  // the last frame's handler still refers to this delivery
  std::lock_guard lock(pacerMutex_);
  if (pacer_.framesSkipped() > 0) {
    logLine("Camera: " + std::to_string(pacer_.framesDue() - pacer_.framesSkipped()) + " of " +
            std::to_string(pacer_.framesDue()) + " frames delivered; the others were skipped, spread evenly, " +
            "while the machine could not keep up");
  }
}

bool FrameDelivery::frameDue() {
  std::lock_guard lock(pacerMutex_);
  return pacer_.frameDue(framesWithHandler_);
}

void FrameDelivery::frameMissed() {
  std::lock_guard lock(pacerMutex_);
  pacer_.frameDue(kSkipEveryFrame);
}

imaging::PixelBufferPtr FrameDelivery::freeBuffer(int width, int height) {
  if (auto buffer = pool_.take(width, height)) return buffer;
  return imaging::PixelBuffer::create(width, height);  // all kept ones are still in use
}

void FrameDelivery::deliver(imaging::PixelBufferPtr frame) {
  using Clock = std::chrono::steady_clock;
  // Counted before queuing, so that a frame still waiting already shows in the next frameDue().
  ++framesWithHandler_;
  queue_.async([this, frame = std::move(frame)]() mutable {
    const auto handling = Clock::now();
    handler_(std::move(frame));
    ++delivered_;
    {
      std::lock_guard lock(pacerMutex_);
      pacer_.frameHandled(Clock::now() - handling);
    }
    --framesWithHandler_;
  });
}

}  // namespace tempello::capture
