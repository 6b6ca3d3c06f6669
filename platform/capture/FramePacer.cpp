#include "platform/capture/FramePacer.h"

#include <algorithm>

namespace tempello::capture {

namespace {

// How quickly the typical handling time follows the latest one: about the
// last five frames count.
constexpr double kFollowRate = 0.2;
// A single slow frame (a page fault storm, another process's burst) counts as
// at most this many times the typical one, so that it cannot throttle the
// camera for long; a lasting slowdown still shows within a few frames.
constexpr double kOutlierLimit = 2.0;
// A frame that has waited while another was handled, plus the one handled.
constexpr int kFramesWithHandlerAtMost = 2;

}  // namespace

// Until frames say otherwise the handler is taken to keep up.
FramePacer::FramePacer(Duration frameInterval) : frameInterval_(frameInterval), typicalHandling_(frameInterval) {}

double FramePacer::share() const {
  if (typicalHandling_ <= frameInterval_) return 1.0;
  return frameInterval_ / typicalHandling_;
}

bool FramePacer::frameDue(int framesWithHandler) {
  ++framesDue_;
  // Each frame time earns the share; a whole frame's worth delivers one.
  credit_ += share();
  if (credit_ < 1.0) {
    ++framesSkipped_;
    return false;
  }
  if (framesWithHandler >= kFramesWithHandlerAtMost) {
    // Behind after all: the credit is not saved up, so that the handler
    // catching up is not followed by a burst of frames.
    credit_ = 1.0;
    ++framesSkipped_;
    return false;
  }
  credit_ -= 1.0;
  return true;
}

void FramePacer::frameHandled(Duration time) {
  time = std::min(time, kOutlierLimit * typicalHandling_);
  typicalHandling_ += kFollowRate * (time - typicalHandling_);
}

}  // namespace tempello::capture
