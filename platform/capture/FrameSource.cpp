/*
 * Draws a scene at a steady rate on its own thread and hands each frame to a handler on the
 * caller's queue. start launches run, which keeps at most one frame in flight, and stop ends the
 * loop and joins the thread. The thread sets frameInFlight_ and the queued task clears it.
 */
#include "platform/capture/FrameSource.h"

#include "platform/base/Log.h"

#include <chrono>

namespace tempello::capture {

FrameSource::FrameSource(std::unique_ptr<Scene> scene, int width, int height, double framesPerSecond)
    : scene_(std::move(scene)), width_(width), height_(height), framesPerSecond_(framesPerSecond) {}

FrameSource::~FrameSource() { stop(); }

void FrameSource::start(dispatch::DispatchQueue& queue, FrameHandler handler) {
  if (running_.exchange(true)) return;
  thread_ = std::thread([this, &queue, handler = std::move(handler)] { run(queue, handler); });
}

void FrameSource::stop() {
  running_ = false;
  if (thread_.joinable()) thread_.join();
}

imaging::PixelBufferPtr FrameSource::freeBuffer() {
  if (auto buffer = pool_.take(width_, height_)) return buffer;
  return imaging::PixelBuffer::create(width_, height_);  // all kept ones are still in use
}

void FrameSource::run(dispatch::DispatchQueue& queue, FrameHandler handler) {
  using Clock = std::chrono::steady_clock;
  const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / framesPerSecond_));
  const auto startTime = Clock::now();
  auto due = startTime;
  while (running_) {
    std::this_thread::sleep_until(due);
    due += period;
    // With a 33 ms period, waking at 80 for a frame due at 33 puts the next one at 113, not 66.
    if (Clock::now() > due) due = Clock::now() + period;  // fell behind: skip, do not catch up
    if (frameInFlight_) continue;                        // the handler has not taken the last one yet
    auto frame = freeBuffer();
    if (frame == nullptr) {
      logLine("Camera: no memory for a frame");
      continue;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - startTime).count();
    if (!scene_->render(seconds, *frame)) {
      logLine("Camera: the scene could not be drawn");
      continue;
    }
    // Set before queuing: a task that finished first would have its false overwritten, and no
    // further frame would be drawn.
    frameInFlight_ = true;
    queue.async([this, frame = std::move(frame), &handler]() mutable {
      handler(std::move(frame));
      ++delivered_;
      frameInFlight_ = false;
    });
  }
  queue.drain();  // the last frame's handler still refers to this source
}

}  // namespace tempello::capture
