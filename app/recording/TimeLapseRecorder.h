#pragma once

#include "app/model/CaptureSettings.h"
#include "app/model/DeviceOrientation.h"
#include "app/recording/CurrentImageSlot.h"
#include "app/recording/RecordingStatusDelegate.h"
#include "app/recording/MovieSink.h"
#include "platform/dispatch/RepeatingTimer.h"
#include "platform/imaging/RenderContext.h"

#include <cstdint>
#include <memory>
#include <utility>

namespace tempello {

// Movie size of a recording format, width x height (portrait).
std::pair<int, int> movieSize(VideoFormaSelected format);

// Decides when each frame of a time-lapse is taken. Counts 0.1-second ticks to
// wait between frames and, for long exposures, to hold each stacking window
// open; when a frame is due it renders the current image and appends it to the
// movie. Lives on the main thread; fireTimeLapseTimer() and fireLETimer() are
// the ticks, callable directly to drive exact timing.
class TimeLapseRecorder {
 public:
  explicit TimeLapseRecorder(std::unique_ptr<MovieSink> manager);
  ~TimeLapseRecorder();

  void setRenderContext(const imaging::RenderContext* context) { ciContext_ = context; }
  void setDelegate(RecordingStatusDelegate* delegate) { delegate_ = delegate; }
  // Any thread: the plain camera image, or the stack while a window is open.
  void setCurrentImage(imaging::Image image) { currentCIImage_.store(std::move(image)); }

  // Copies the plan; called on every shutter press before start or stop.
  void configure(const CapturePlan& plan);
  void start();
  void stop();
  // A fresh movie for the new orientation or format; during a recording, the
  // next movie gets them.
  void setOrientation(DeviceOrientation orientation);
  void setVideoFormat(VideoFormaSelected format);

  void fireTimeLapseTimer();
  void fireLETimer();

  bool isRecording() const { return recording_; }
  RecordingMode recordingMode() const { return recordingMode_; }
  std::int64_t timeLapseCount() const { return timeLapseCount_; }
  std::int64_t delayTimerCount() const { return delayTimerCount_; }
  std::int64_t runLECount() const { return runLECount_; }
  bool isWaiting() const { return frameDelayTimer_.isValid(); }
  bool isWindowOpen() const { return longExposureTimer_.isValid(); }

 private:
  void captureFrame();
  void startLongExposure();
  void retryFrameOnNextTick();
  std::int64_t waitTicks() const;
  std::int64_t windowTicks() const;
  void prepareMovie();
  void deliverOutcome(RecordingOutcome outcome);

  std::unique_ptr<MovieSink> timeLapseManager_;
  const imaging::RenderContext* ciContext_ = nullptr;
  RecordingStatusDelegate* delegate_ = nullptr;
  CurrentImageSlot currentCIImage_;
  RecordingMode recordingMode_ = RecordingMode::stillMode;
  VideoFormaSelected videoFormatSelected_ = VideoFormaSelected::fullRes;
  dispatch::RepeatingTimer frameDelayTimer_;
  dispatch::RepeatingTimer longExposureTimer_;
  std::int64_t timeLapseCount_ = 0;
  // Both counters start at 0 and every stop resets them, so each recording's
  // first wait and window are as long as the others.
  std::int64_t delayTimerCount_ = 0;
  std::int64_t runLECount_ = 0;
  std::int64_t numberOfTimeLapseFrame_ = 30;
  std::int64_t userDelayAmount_ = 0;
  std::int64_t userLETime_ = 0;
  bool recording_ = false;
  // Outcomes arrive after the movie is stored; they are dropped once the
  // recorder is gone.
  std::shared_ptr<TimeLapseRecorder*> self_;
};

}  // namespace tempello
