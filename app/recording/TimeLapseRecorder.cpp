/*
 * Runs a time lapse as a chain of deadlines counted from the start of the recording. In still mode
 * a frame is taken at the start and after each wait. In long-exposure mode a stacking window comes
 * first, its frame is taken when the window closes, and then the wait follows. Two tick timers
 * take turns at driving this, and captureFrame() hands the current image to the movie sink and
 * schedules the next wait. stop() ends the recording from outside, at the planned number of frames
 * or on a write failure, and prepares the next movie.
 */
#include "app/recording/TimeLapseRecorder.h"

#include "platform/base/Log.h"
#include "platform/dispatch/DispatchQueue.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace tempello {

namespace {
// Waits and windows are counted in these ticks, ten to a second, so the factors of 10 below depend
// on this value.
constexpr std::chrono::milliseconds kTick(100);
}

// Needs at least one entry, as the extremes are dereferenced; stop() checks this. For 3, 5 and 4
// it gives "3 to 5 camera frames stacked in each of 3 (4.0 on average)".
std::string stackingSummary(const std::vector<int>& framesStacked) {
  const auto [fewest, most] = std::minmax_element(framesStacked.begin(), framesStacked.end());
  const double mean = std::accumulate(framesStacked.begin(), framesStacked.end(), 0.0) /
                      static_cast<double>(framesStacked.size());
  const std::string each = " camera frames stacked in each of " + std::to_string(framesStacked.size());
  if (*fewest == *most) return "Long exposures: " + std::to_string(*most) + each;
  char average[32];
  std::snprintf(average, sizeof average, "%.1f", mean);
  return "Long exposures: " + std::to_string(*fewest) + " to " + std::to_string(*most) + each + " (" + average +
         " on average)";
}

std::pair<int, int> movieSize(VideoFormaSelected format) {
  return format == VideoFormaSelected::fullRes ? std::pair{3024, 4032} : std::pair{2016, 3840};
}

// self_ lets work queued on the main thread hold a weak pointer: once the recorder is destroyed
// the lock fails and the work does nothing.
TimeLapseRecorder::TimeLapseRecorder(std::unique_ptr<MovieSink> manager, Clock clock)
    : timeLapseManager_(std::move(manager)),
      clock_(std::move(clock)),
      frameDelayTimer_(kTick, [this] { fireTimeLapseTimer(); }),
      longExposureTimer_(kTick, [this] { fireLETimer(); }),
      self_(std::make_shared<TimeLapseRecorder*>(this)) {}

TimeLapseRecorder::~TimeLapseRecorder() = default;

void TimeLapseRecorder::configure(const CapturePlan& plan) {
  userDelayAmount_ = plan.delay;
  numberOfTimeLapseFrame_ = plan.nframes;
  userLETime_ = plan.longExposureTime;
  recordingMode_ = plan.longExposureTime == 0 ? RecordingMode::stillMode : RecordingMode::longExposure;
  // The start time cancels out of the difference, leaving one window plus one wait. A delay of 2
  // and an exposure of 3 give 20 + 20 ticks, or 4 s. The mode must be set before this, since
  // frameDue() depends on it.
  if (!recording_) timeLapseManager_->setFrameInterval(frameDue(1) - frameDue(0));
}

void TimeLapseRecorder::start() {
  if (!timeLapseManager_->hasPreparedMovie()) prepareMovie();
  recording_ = true;
  // Set before the first frame or window, because every deadline is counted from here.
  startedAt_ = clock_();
  if (delegate_ != nullptr) delegate_->recordingDidStart();
  if (recordingMode_ == RecordingMode::stillMode) {
    captureFrame();
  } else {
    startLongExposure();
  }
}

// Also reached from captureFrame() and watchMovie(), which must return right after it. The
// counters are moved out and cleared here, so the next start() begins from zero while the outcome
// keeps this recording's figures.
void TimeLapseRecorder::stop() {
  if (delegate_ != nullptr) delegate_->recordingDidStop();
  recording_ = false;
  frameDelayTimer_.invalidate();
  longExposureTimer_.invalidate();
  delayTimerCount_ = 0;
  runLECount_ = 0;
  const std::int64_t taken = std::exchange(timeLapseCount_, 0);
  const std::int64_t dropped = std::exchange(framesDropped_, 0);
  const std::string writeFailure = std::exchange(writeFailure_, {});
  const std::vector<int> framesStacked = std::exchange(framesStacked_, {});
  framesKept_ = 0;
  // What the outcome says of the recording's timing, whatever its movie.
  RecordingOutcome timing;
  timing.lateFrames = std::exchange(lateFrames_, 0);
  timing.mostLateSeconds = std::chrono::duration<double>(std::exchange(mostLate_, {})).count();
  timing.thinExposures = std::exchange(thinExposures_, {});
  if (!framesStacked.empty()) logLine(stackingSummary(framesStacked));
  const std::int64_t appended = taken - dropped;
  if (appended < 2) {
    // Removes what was begun of this movie before prepareMovie() sets up the next one.
    timeLapseManager_->abandon();
    prepareMovie();
    // The kind stays at its default, tooShort, unless a write failure below makes it failed.
    RecordingOutcome outcome = timing;
    outcome.frames = appended;
    outcome.dropped = dropped;
    outcome.framesStacked = framesStacked;
    outcome.writeFailure = writeFailure;
    if (!writeFailure.empty()) {
      outcome.kind = RecordingOutcome::Kind::failed;
      outcome.message = writeFailure;
    } else if (taken < 2) {
      outcome.message = "Fewer than 2 frames were taken: nothing was kept.";
    } else {
      outcome.message = "Only " + std::to_string(appended) + " of " + std::to_string(taken) +
                        " frames reached the movie: nothing was kept.";
    }
    postOutcome(std::move(outcome));
    return;
  }
  std::weak_ptr<TimeLapseRecorder*> recorder = self_;
  // Merges the recorder's figures into the sink's outcome. Drops are added up because each side
  // counts its own, and a failure reported by the sink wins over the earlier one. Recorder state
  // is touched only in the block sent to the main thread.
  const auto finished = [recorder, dropped, writeFailure, framesStacked, timing](RecordingOutcome outcome) {
    outcome.dropped += dropped;
    outcome.framesStacked = framesStacked;
    if (outcome.writeFailure.empty()) outcome.writeFailure = writeFailure;
    outcome.lateFrames = timing.lateFrames;
    outcome.mostLateSeconds = timing.mostLateSeconds;
    outcome.thinExposures = timing.thinExposures;
    dispatch::asyncMain([recorder, outcome] {
      if (auto alive = recorder.lock()) {
        (*alive)->finishing_ -= 1;
        (*alive)->deliverOutcome(outcome);
      }
    });
  };
  const auto finishing = [recorder](FinishingProgress progress) {
    dispatch::asyncMain([recorder, progress] {
      auto alive = recorder.lock();
      if (alive && (*alive)->delegate_ != nullptr) (*alive)->delegate_->finishingProgress(progress);
    });
  };
  finishing_ += 1;
  timeLapseManager_->finishAndStore(appended, finished, finishing);
  // The next recording gets its own movie at once, while this one is finished
  // and stored in the background.
  prepareMovie();
}

// During a recording the movie being written is kept: the new orientation or
// format applies to the next movie, which stop() prepares.
void TimeLapseRecorder::setOrientation(DeviceOrientation orientation) {
  timeLapseManager_->setCurrentOrientation(orientation);
  if (!recording_) prepareMovie();
}

void TimeLapseRecorder::setVideoFormat(VideoFormaSelected format) {
  videoFormatSelected_ = format;
  if (!recording_) prepareMovie();
}

void TimeLapseRecorder::prepareMovie() {
  const auto [width, height] = movieSize(videoFormatSelected_);
  timeLapseManager_->setUp(width, height);
}

// Delivers through the main queue even from the main thread, so the delegate hears of the outcome
// after stop() has returned.
void TimeLapseRecorder::postOutcome(RecordingOutcome outcome) {
  std::weak_ptr<TimeLapseRecorder*> recorder = self_;
  dispatch::asyncMain([recorder, outcome = std::move(outcome)] {
    if (auto alive = recorder.lock()) (*alive)->deliverOutcome(outcome);
  });
}

void TimeLapseRecorder::deliverOutcome(RecordingOutcome outcome) {
  if (delegate_ != nullptr) delegate_->recordingDidFinish(outcome);
}

// A delay of 3 gives 30 ticks; 0 stands for half a second, 5 ticks.
std::int64_t TimeLapseRecorder::waitTicks() const { return userDelayAmount_ != 0 ? userDelayAmount_ * 10 : 5; }

// An exposure of 1 gives half a second, and longer ones last a second less than their number: 4
// gives 30 ticks. Ask only in long-exposure mode, since 0 would give a negative window.
std::int64_t TimeLapseRecorder::windowTicks() const { return userLETime_ == 1 ? 5 : (userLETime_ - 1) * 10; }

// Counted from the start and not from the previous frame, so that delays do not add up. With a
// window and a wait of 20 ticks each, the wait before frame 2 ends at 8 s and the frame is due at
// 10 s.
std::chrono::steady_clock::time_point TimeLapseRecorder::waitEnd(std::int64_t frame) const {
  const std::int64_t window = recordingMode_ == RecordingMode::longExposure ? windowTicks() : 0;
  return startedAt_ + frame * (window + waitTicks()) * kTick;
}

std::chrono::steady_clock::time_point TimeLapseRecorder::frameDue(std::int64_t frame) const {
  const std::int64_t window = recordingMode_ == RecordingMode::longExposure ? windowTicks() : 0;
  return waitEnd(frame) + window * kTick;
}

// A tick counts as on time up to half a tick early: the timer's own jitter
// must not push a frame to the tick after.
bool TimeLapseRecorder::reached(std::chrono::steady_clock::time_point deadline) const {
  return clock_() + kTick / 2 >= deadline;
}

// Takes the frame numbered timeLapseCount_, counting from 0. The number moves on only once the
// sink has accepted or dropped the frame, so a retry asks for the same one, and a long-exposure
// window stays open until then.
void TimeLapseRecorder::captureFrame() {
  const auto [image, framesStacked] = currentCIImage_.load();
  if (image.isNull() || ciContext_ == nullptr) {
    retryFrameOnNextTick();
    return;
  }
  const MovieSink::AppendResult appended = timeLapseManager_->append(timeLapseCount_, image, *ciContext_);
  if (appended == MovieSink::AppendResult::notYet) {
    retryFrameOnNextTick();
    return;
  }
  if (appended == MovieSink::AppendResult::failed) {
    // Nothing more can be written: end the recording and say why.
    writeFailure_ = timeLapseManager_->errorMessage();
    // stop() moves writeFailure_ into the outcome, so the message has to be set before this call.
    stop();
    return;
  }
  // A dropped frame still uses up its number and its place in the schedule, and counts towards the
  // planned total.
  if (appended == MovieSink::AppendResult::dropped) {
    framesDropped_ += 1;
    logLine("Frame " + std::to_string(timeLapseCount_) + " dropped: the movie could not take it");
  } else {
    noteTiming(framesStacked);
  }
  timeLapseCount_ += 1;
  reportKept();
  if (recordingMode_ == RecordingMode::longExposure && delegate_ != nullptr) delegate_->setSlowShutterActive(false);
  if (timeLapseCount_ >= numberOfTimeLapseFrame_) {
    stop();
    return;
  }
  frameDelayTimer_.schedule();
}

void TimeLapseRecorder::noteTiming(int framesStacked) {
  const auto late = clock_() - frameDue(timeLapseCount_);
  if (late > kTick) {
    lateFrames_ += 1;
    mostLate_ = std::max(mostLate_, late);
  }
  if (recordingMode_ != RecordingMode::longExposure) return;
  framesStacked_.push_back(framesStacked);
  const double windowSeconds = std::chrono::duration<double>(windowTicks() * kTick).count();
  // At 30 camera frames per second a 2 s window should hold 60: 29 stacked frames are noted as
  // thin, 30 are not.
  if (framesStacked < windowSeconds * cameraFramesPerSecond_ / 2) {
    thinExposures_.push_back({timeLapseCount_ + 1, framesStacked});
  }
}

// False means the recording has just been stopped and its state cleared, so the timer callbacks
// must not go on to take a frame.
bool TimeLapseRecorder::watchMovie() {
  if (timeLapseManager_->writingFailed()) {
    writeFailure_ = timeLapseManager_->errorMessage();
    stop();
    return false;
  }
  reportKept();
  return true;
}

void TimeLapseRecorder::reportKept() {
  const std::int64_t kept = timeLapseManager_->framesKept();
  // The delegate hears only of increases, although this is asked on every tick.
  if (kept <= framesKept_) return;
  framesKept_ = kept;
  if (delegate_ != nullptr) delegate_->recordingProgress(kept, numberOfTimeLapseFrame_);
}

// A frame that could not be taken (no image yet, no buffer) is tried again on
// the next tick: its deadline has passed, so that tick takes it.
void TimeLapseRecorder::retryFrameOnNextTick() {
  if (recordingMode_ == RecordingMode::stillMode) {
    frameDelayTimer_.schedule();
  } else {
    longExposureTimer_.schedule();
  }
}

void TimeLapseRecorder::fireTimeLapseTimer() {
  if (!frameDelayTimer_.isValid() || !watchMovie()) return;
  delayTimerCount_ += 1;
  // Before the deadline the timer is left running. After a delay the next deadline may already
  // have passed, and then the first tick goes ahead, which lets the recording catch up.
  if (!reached(waitEnd(timeLapseCount_))) return;
  delayTimerCount_ = 0;
  frameDelayTimer_.invalidate();
  if (recordingMode_ == RecordingMode::stillMode) {
    captureFrame();
  } else {
    startLongExposure();
  }
}

void TimeLapseRecorder::startLongExposure() {
  if (delegate_ != nullptr) delegate_->setSlowShutterActive(true);
  longExposureTimer_.schedule();
}

// Closes the window by its deadline. The timer is stopped before the capture, and captureFrame()
// schedules it again if the frame has to be retried.
void TimeLapseRecorder::fireLETimer() {
  if (!longExposureTimer_.isValid() || !watchMovie()) return;
  runLECount_ += 1;
  if (!reached(frameDue(timeLapseCount_))) return;
  runLECount_ = 0;
  longExposureTimer_.invalidate();
  captureFrame();
}

}  // namespace tempello
