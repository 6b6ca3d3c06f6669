/*
 * Runs a thread that renders a scene on a steady clock and passes each picture to the
 * FrameDelivery that start() creates and stop() tears down. Scene time is read from the clock just
 * before drawing, so skipped periods leave gaps but do not slow the motion.
 */
#include "platform/capture/sim/FrameSource.h"

#include "platform/base/Log.h"

#include <chrono>

namespace tempello::capture {

FrameSource::FrameSource(std::unique_ptr<Scene> scene, int width, int height, double framesPerSecond)
    : scene_(std::move(scene)), width_(width), height_(height), framesPerSecond_(framesPerSecond) {}

FrameSource::~FrameSource() { stop(); }

void FrameSource::start(dispatch::DispatchQueue& queue, FrameHandler handler) {
  if (running_.exchange(true)) return;
  delivery_ = std::make_unique<FrameDelivery>(framesPerSecond_, queue, std::move(handler));
  thread_ = std::thread([this] { run(*delivery_); });
}

void FrameSource::stop() {
  // The sleep in run() is not interrupted, so the join can wait about a period.
  running_ = false;
  if (!thread_.joinable()) return;
  thread_.join();
  // The thread uses the delivery until joined, and its count must be read before the reset.
  delivery_->finish();
  delivered_ = delivery_->framesDelivered();
  delivery_.reset();
}

void FrameSource::run(FrameDelivery& delivery) {
  using Clock = std::chrono::steady_clock;
  const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / framesPerSecond_));
  const auto startTime = Clock::now();
  auto due = startTime;
  while (running_) {
    std::this_thread::sleep_until(due);
    // Fell behind: frame times a whole period past are skipped, not caught up on.
    for (const auto now = Clock::now(); now - due >= period; due += period) delivery.frameMissed();
    // At 25 frames per second, waking at 170 ms for 80 skips two periods, draws for 160 and waits
    // for 200.
    due += period;
    if (!delivery.frameDue()) continue;
    auto frame = delivery.freeBuffer(width_, height_);
    if (frame == nullptr) {
      logLine("Camera: no memory for a frame");
      continue;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - startTime).count();
    if (!scene_->render(seconds, *frame)) {
      logLine("Camera: the scene could not be drawn");
      continue;
    }
    delivery.deliver(std::move(frame));
  }
}

}  // namespace tempello::capture
