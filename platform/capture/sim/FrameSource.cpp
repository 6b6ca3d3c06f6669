#include "platform/capture/sim/FrameSource.h"

#include "platform/base/Log.h"

#include <chrono>

namespace tempello::capture {

namespace {

// As many frames with the handler as the pacer ever allows: the frame is skipped.
constexpr int kSkipEveryFrame = 1 << 20;

}  // namespace

FrameSource::FrameSource(std::unique_ptr<Scene> scene, int width, int height, double framesPerSecond)
    : scene_(std::move(scene)), width_(width), height_(height), framesPerSecond_(framesPerSecond),
      pacer_(FramePacer::Duration(1.0 / framesPerSecond)) {}

FrameSource::~FrameSource() { stop(); }

void FrameSource::start(dispatch::DispatchQueue& queue, FrameHandler handler) {
  if (running_.exchange(true)) return;
  thread_ = std::thread([this, &queue, handler = std::move(handler)] { run(queue, handler); });
}

void FrameSource::stop() {
  running_ = false;
  if (!thread_.joinable()) return;
  thread_.join();
  std::lock_guard lock(pacerMutex_);
  if (pacer_.framesSkipped() > 0) {
    logLine("Camera: " + std::to_string(pacer_.framesDue() - pacer_.framesSkipped()) + " of " +
            std::to_string(pacer_.framesDue()) + " frames delivered; the others were skipped, spread evenly, " +
            "while the machine could not keep up");
  }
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
    // Fell behind: frame times a whole period past are skipped, not caught up on.
    for (const auto now = Clock::now(); now - due >= period; due += period) {
      std::lock_guard lock(pacerMutex_);
      pacer_.frameDue(kSkipEveryFrame);
    }
    due += period;
    {
      std::lock_guard lock(pacerMutex_);
      if (!pacer_.frameDue(framesWithHandler_)) continue;
    }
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
    ++framesWithHandler_;
    queue.async([this, frame = std::move(frame), &handler]() mutable {
      const auto handling = Clock::now();
      handler(std::move(frame));
      ++delivered_;
      {
        std::lock_guard lock(pacerMutex_);
        pacer_.frameHandled(Clock::now() - handling);
      }
      --framesWithHandler_;
    });
  }
  queue.drain();  // the last frame's handler still refers to this source
}

}  // namespace tempello::capture
