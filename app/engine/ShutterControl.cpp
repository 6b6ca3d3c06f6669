#include "app/engine/ShutterControl.h"

#include <chrono>
#include <utility>

namespace tempello {

ShutterControl::ShutterControl(TimeLapseRecorder& recorder, LongExposureStep& longExposure, ShutterView& view)
    : recorder_(recorder), longExposure_(longExposure), view_(view),
      delayTimer_(std::chrono::seconds(1), [this] { fireDelayTimer(); }) {}

void ShutterControl::didTapShutterTest(const CapturePlan& plan) {
  recorder_.configure(plan);
  longExposure_.setSlowShutterMode(plan.slowShutterMode);
  isRecordingTimeLapse_ = !isRecordingTimeLapse_;

  if (delayTimer_.isValid()) {  // the press only cancels the countdown
    cancelCountdown();
    isRecordingTimeLapse_ = false;
    view_.setShutterSelected(false);
    return;
  }
  view_.setShutterSelected(isRecordingTimeLapse_);
  if (timerOption_ == TimerOptions::timer0) {
    if (isRecordingTimeLapse_) {
      recorder_.start();
    } else {
      recorder_.stop();
    }
    return;
  }
  if (isRecordingTimeLapse_) {
    view_.showCountdown(delaySeconds_);
    delayTimer_.schedule();
  } else {
    view_.hideCountdown();
    recorder_.stop();
  }
}

void ShutterControl::stopCapture() {
  if (delayTimer_.isValid()) cancelCountdown();
  if (!std::exchange(isRecordingTimeLapse_, false)) return;
  view_.setShutterSelected(false);
  if (recorder_.isRecording()) recorder_.stop();
}

void ShutterControl::fireDelayTimer() {
  ++delayRunCount_;
  view_.showCountdown(delaySeconds_ - delayRunCount_);
  if (delayRunCount_ < delaySeconds_) return;
  cancelCountdown();
  recorder_.start();
}

void ShutterControl::cancelCountdown() {
  delayTimer_.invalidate();
  view_.hideCountdown();
  delayRunCount_ = 0;
}

TimerOptions ShutterControl::didTapTimer() {
  setTimerOption(next(timerOption_));
  return timerOption_;
}

void ShutterControl::setTimerOption(TimerOptions option) {
  timerOption_ = option;
  delaySeconds_ = rawValue(option);
}

void ShutterControl::recordingDidStop() {
  isRecordingTimeLapse_ = false;
  view_.setShutterSelected(false);
}

}  // namespace tempello
