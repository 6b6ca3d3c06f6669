#include "app/recording/TimeLapseRecorder.h"

#include "platform/base/Log.h"
#include "platform/dispatch/DispatchQueue.h"

namespace tempello {

namespace {
constexpr std::chrono::milliseconds kTick(100);
}

std::pair<int, int> movieSize(VideoFormaSelected format) {
  return format == VideoFormaSelected::fullRes ? std::pair{3024, 4032} : std::pair{2016, 3840};
}

TimeLapseRecorder::TimeLapseRecorder(std::unique_ptr<MovieSink> manager)
    : timeLapseManager_(std::move(manager)),
      frameDelayTimer_(kTick, [this] { fireTimeLapseTimer(); }),
      longExposureTimer_(kTick, [this] { fireLETimer(); }),
      self_(std::make_shared<TimeLapseRecorder*>(this)) {}

TimeLapseRecorder::~TimeLapseRecorder() = default;

void TimeLapseRecorder::configure(const CapturePlan& plan) {
  userDelayAmount_ = plan.delay;
  numberOfTimeLapseFrame_ = plan.nframes;
  userLETime_ = plan.longExposureTime;
  recordingMode_ = plan.longExposureTime == 0 ? RecordingMode::stillMode : RecordingMode::longExposure;
}

void TimeLapseRecorder::start() {
  if (!timeLapseManager_->hasPreparedMovie()) prepareMovie();
  recording_ = true;
  if (delegate_ != nullptr) delegate_->recordingDidStart();
  if (recordingMode_ == RecordingMode::stillMode) {
    captureFrame();
  } else {
    startLongExposure();
  }
}

void TimeLapseRecorder::stop() {
  if (delegate_ != nullptr) delegate_->recordingDidStop();
  recording_ = false;
  frameDelayTimer_.invalidate();
  longExposureTimer_.invalidate();
  delayTimerCount_ = 0;
  runLECount_ = 0;
  const std::int64_t frames = timeLapseCount_;
  timeLapseCount_ = 0;
  if (frames < 2) {
    timeLapseManager_->abandon();
    prepareMovie();
    deliverOutcome({RecordingOutcome::Kind::tooShort, frames, {}, "Fewer than 2 frames were taken: nothing was kept."});
    return;
  }
  std::weak_ptr<TimeLapseRecorder*> recorder = self_;
  timeLapseManager_->finishAndStore(frames, [recorder](RecordingOutcome outcome) {
    dispatch::asyncMain([recorder, outcome] {
      if (auto alive = recorder.lock()) (*alive)->deliverOutcome(outcome);
    });
  });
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

void TimeLapseRecorder::deliverOutcome(RecordingOutcome outcome) {
  if (outcome.kind == RecordingOutcome::Kind::failed) logLine("The movie could not be written: " + outcome.message);
  if (delegate_ != nullptr) delegate_->recordingDidFinish(outcome);
}

std::int64_t TimeLapseRecorder::waitTicks() const { return userDelayAmount_ != 0 ? userDelayAmount_ * 10 : 5; }

std::int64_t TimeLapseRecorder::windowTicks() const { return userLETime_ == 1 ? 5 : (userLETime_ - 1) * 10; }

void TimeLapseRecorder::captureFrame() {
  const imaging::Image image = currentCIImage_.load();
  imaging::PixelBufferPtr buffer;
  if (!image.isNull() && ciContext_ != nullptr) buffer = timeLapseManager_->makePixelBuffer(image, *ciContext_);
  if (buffer == nullptr) {
    retryFrameOnNextTick();
    return;
  }
  if (timeLapseManager_->append(timeLapseCount_, std::move(buffer)) == MovieSink::AppendResult::failed) {
    // Nothing more can be written: end the recording and say why.
    logLine("The movie cannot be written: " + timeLapseManager_->errorMessage());
    stop();
    return;
  }
  timeLapseCount_ += 1;
  if (delegate_ != nullptr) delegate_->recordingProgress(timeLapseCount_, numberOfTimeLapseFrame_);
  if (recordingMode_ == RecordingMode::longExposure && delegate_ != nullptr) delegate_->setSlowShutterActive(false);
  if (timeLapseCount_ >= numberOfTimeLapseFrame_) {
    stop();
    return;
  }
  frameDelayTimer_.schedule();
}

// A frame that could not be taken (no image yet, no buffer) is tried again on
// the next tick: the wait or window that led to it is kept at its end.
void TimeLapseRecorder::retryFrameOnNextTick() {
  if (recordingMode_ == RecordingMode::stillMode) {
    delayTimerCount_ = waitTicks() - 1;
    frameDelayTimer_.schedule();
  } else {
    runLECount_ = windowTicks() - 1;
    longExposureTimer_.schedule();
  }
}

void TimeLapseRecorder::fireTimeLapseTimer() {
  if (!frameDelayTimer_.isValid()) return;
  delayTimerCount_ += 1;
  if (delayTimerCount_ < waitTicks()) return;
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

void TimeLapseRecorder::fireLETimer() {
  if (!longExposureTimer_.isValid()) return;
  runLECount_ += 1;
  if (runLECount_ < windowTicks()) return;
  runLECount_ = 0;
  longExposureTimer_.invalidate();
  captureFrame();
}

}  // namespace tempello
