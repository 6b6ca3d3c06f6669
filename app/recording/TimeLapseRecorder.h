#pragma once

#include "app/model/CaptureSettings.h"
#include "platform/base/DeviceOrientation.h"
#include "app/recording/CurrentImageSlot.h"
#include "app/recording/RecordingStatusDelegate.h"
#include "app/recording/MovieSink.h"
#include "platform/dispatch/RepeatingTimer.h"
#include "platform/imaging/RenderContext.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tempello {

// Movie size of a recording format, width x height (portrait).
std::pair<int, int> movieSize(VideoFormaSelected format);
// The console's line on how many camera frames the long exposures of a
// recording stacked ("Long exposures: 58 to 60 camera frames stacked in each
// of 12 (59.3 on average)"); `framesStacked` is not empty.
std::string stackingSummary(const std::vector<int>& framesStacked);

// Decides when each frame of a time-lapse is taken. A 0.1-second tick checks
// the schedule: frame k is due at start + k x interval on a monotonic clock (a
// long exposure's window k opens at start + k x (window + wait) and its frame is
// due when the window has lasted its length), so late ticks never add up into
// drift. When a frame is due it renders the current image and appends it to the
// movie; a frame taken more than a tick after its deadline (a frozen machine)
// is counted as late, and a long exposure that stacked fewer than half the
// camera frames its window should hold is noted, both for the outcome. Every
// tick also looks at the movie: the progress it reports counts the frames on
// disk (never one that a crash would lose), and a movie that stopped taking
// frames (a full disk) ends the recording at once. Lives on the main thread;
// fireTimeLapseTimer() and fireLETimer() are the ticks, callable directly
// (with a clock of the test's own) to drive exact timing.
//
// How a recording ended reaches the delegate's recordingDidFinish() later, from
// the event loop, never from inside start() or stop().
class TimeLapseRecorder {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  explicit TimeLapseRecorder(std::unique_ptr<MovieSink> manager, Clock clock = &std::chrono::steady_clock::now);
  ~TimeLapseRecorder();

  void setRenderContext(const imaging::RenderContext* context) { ciContext_ = context; }
  void setDelegate(RecordingStatusDelegate* delegate) { delegate_ = delegate; }
  // The camera's frame rate, for how many frames a long exposure should stack.
  void setCameraFramesPerSecond(double framesPerSecond) { cameraFramesPerSecond_ = framesPerSecond; }
  // Any thread: the plain camera image, or the stack of `framesStacked`
  // camera frames while a window is open.
  void setCurrentImage(imaging::Image image, int framesStacked = 1) {
    currentCIImage_.store({std::move(image), framesStacked});
  }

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
  // Stopped recordings whose movies are still being finished and stored.
  bool isFinishing() const { return finishing_ > 0; }
  RecordingMode recordingMode() const { return recordingMode_; }
  // Frames taken in the current recording, appended or dropped.
  std::int64_t timeLapseCount() const { return timeLapseCount_; }
  // Frames of the current recording the movie was not ready for.
  std::int64_t framesDropped() const { return framesDropped_; }
  // Frames of the current recording on disk, as last reported.
  std::int64_t framesKept() const { return framesKept_; }
  std::int64_t delayTimerCount() const { return delayTimerCount_; }
  std::int64_t runLECount() const { return runLECount_; }
  bool isWaiting() const { return frameDelayTimer_.isValid(); }
  bool isWindowOpen() const { return longExposureTimer_.isValid(); }

 private:
  void captureFrame();
  void noteTiming(int framesStacked);
  // The per-tick look at the movie; false when it ended the recording.
  bool watchMovie();
  void reportKept();
  void startLongExposure();
  void retryFrameOnNextTick();
  std::int64_t waitTicks() const;
  std::int64_t windowTicks() const;
  // When the wait before frame (or window) `frame` ends, and when that frame is due.
  std::chrono::steady_clock::time_point waitEnd(std::int64_t frame) const;
  std::chrono::steady_clock::time_point frameDue(std::int64_t frame) const;
  bool reached(std::chrono::steady_clock::time_point deadline) const;
  void prepareMovie();
  void postOutcome(RecordingOutcome outcome);
  void deliverOutcome(RecordingOutcome outcome);

  std::unique_ptr<MovieSink> timeLapseManager_;
  Clock clock_;
  const imaging::RenderContext* ciContext_ = nullptr;
  RecordingStatusDelegate* delegate_ = nullptr;
  CurrentImageSlot currentCIImage_;
  RecordingMode recordingMode_ = RecordingMode::stillMode;
  VideoFormaSelected videoFormatSelected_ = VideoFormaSelected::fullRes;
  dispatch::RepeatingTimer frameDelayTimer_;
  dispatch::RepeatingTimer longExposureTimer_;
  std::int64_t timeLapseCount_ = 0;
  std::int64_t framesDropped_ = 0;
  std::int64_t framesKept_ = 0;
  std::int64_t lateFrames_ = 0;
  std::chrono::steady_clock::duration mostLate_{};
  std::vector<RecordingOutcome::ThinExposure> thinExposures_;
  double cameraFramesPerSecond_ = 30;
  // Camera frames in each long exposure of the current movie.
  std::vector<int> framesStacked_;
  std::chrono::steady_clock::time_point startedAt_;
  // Why the movie stopped taking frames, when it did.
  std::string writeFailure_;
  // Ticks counted in the current wait and window. Both start at 0 and every
  // stop resets them, so each recording's first wait and window are as long as
  // the others.
  std::int64_t delayTimerCount_ = 0;
  std::int64_t runLECount_ = 0;
  std::int64_t numberOfTimeLapseFrame_ = 30;
  std::int64_t userDelayAmount_ = 0;
  std::int64_t userLETime_ = 0;
  bool recording_ = false;
  int finishing_ = 0;
  // Outcomes arrive after the movie is stored; they are dropped once the
  // recorder is gone.
  std::shared_ptr<TimeLapseRecorder*> self_;
};

}  // namespace tempello
