#pragma once

#include "app/model/CaptureSettings.h"
#include "app/recording/LongExposureStep.h"
#include "app/recording/TimeLapseRecorder.h"
#include "platform/dispatch/RepeatingTimer.h"

namespace tempello {

// How the shutter and the self-timer show their state.
class ShutterView {
 public:
  virtual ~ShutterView() = default;
  virtual void setShutterSelected(bool selected) = 0;
  // The countdown shows this many seconds left; shown until hidden.
  virtual void showCountdown(int secondsLeft) = 0;
  virtual void hideCountdown() = 0;
};

// The capture command: the shutter starts and stops the recorder, after the
// self-timer's countdown when one is chosen; a press during the countdown
// cancels it. Main thread.
class ShutterControl {
 public:
  ShutterControl(TimeLapseRecorder& recorder, LongExposureStep& longExposure, ShutterView& view);

  // The shutter press, with the plan the setup panel holds.
  void didTapShutterTest(const CapturePlan& plan);
  // The countdown's one-second tick.
  void fireDelayTimer();
  // The next self-timer option; returns it.
  TimerOptions didTapTimer();
  void setTimerOption(TimerOptions option);
  // The recorder has stopped, by itself or by the shutter.
  void recordingDidStop();
  // Ends a capture without a press (the camera is gone): cancels the
  // countdown, or stops the recorder, which then stores what it has.
  void stopCapture();

  bool isRecordingTimeLapse() const { return isRecordingTimeLapse_; }
  bool isCountingDown() const { return delayTimer_.isValid(); }
  TimerOptions timerOption() const { return timerOption_; }
  int delaySeconds() const { return delaySeconds_; }

 private:
  void cancelCountdown();

  TimeLapseRecorder& recorder_;
  LongExposureStep& longExposure_;
  ShutterView& view_;
  bool isRecordingTimeLapse_ = false;
  TimerOptions timerOption_ = TimerOptions::timer0;
  int delaySeconds_ = 0;
  int delayRunCount_ = 0;
  dispatch::RepeatingTimer delayTimer_;
};

}  // namespace tempello
