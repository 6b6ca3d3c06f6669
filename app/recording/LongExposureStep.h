#pragma once

#include "app/model/CaptureSettings.h"
#include "app/recording/HVMetalManager.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <optional>

namespace tempello {

// The long-exposure step of the frame pipeline: while the recorder holds a
// window open, every camera frame goes into the stack; outside a window frames
// pass through plain and the next window starts a new stack.
class LongExposureStep {
 public:
  // `captureSpeed` is asked for every motion-blur frame (0 to 3).
  LongExposureStep(HVMetalManager& manager, std::function<int()> captureSpeed);

  // Main thread: copied from the plan on every shutter press.
  void setSlowShutterMode(SlowShutterMode mode) { slowShutterMode_ = mode; }
  // Main thread: readies the stacking memory for windows of this mode at the
  // camera's frame size, with the next frame outside a window.
  void prepare(SlowShutterMode mode) {
    prepared_ = false;
    preparing_ = static_cast<int>(mode) + 1;
  }
  // Any thread: the memory asked for by prepare() is ready.
  bool isPrepared() const { return prepared_; }
  // Main thread: the recorder opens and closes windows.
  void setSlowShutterActive(bool active) { isSlowShutterActive_ = active; }
  bool isSlowShutterActive() const { return isSlowShutterActive_; }

  // Frame queue: the image the recorder should take for this frame, or none
  // when the frame was dropped.
  std::optional<imaging::Image> process(const imaging::PixelBufferPtr& frame);

  const StackingState& state() const { return state_; }
  // Frame queue: the camera frames in the image process() returned last (1
  // outside a window).
  int framesInStack() const { return std::max(1, static_cast<int>(state_.slowIncrement)); }

 private:
  HVMetalManager& manager_;
  std::function<int()> captureSpeed_;
  std::atomic<SlowShutterMode> slowShutterMode_ = SlowShutterMode::motionBlur;
  std::atomic<bool> isSlowShutterActive_ = false;
  std::atomic<int> preparing_ = 0;  // the mode to prepare for, plus one; 0: none
  std::atomic<bool> prepared_ = false;
  StackingState state_;
};

}  // namespace tempello
