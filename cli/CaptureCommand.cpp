#include "cli/CaptureCommand.h"

#include "app/camera/engine/BackCameraSession.h"
#include "app/camera/engine/FramePipeline.h"
#include "app/camera/engine/ShutterControl.h"
#include "app/recording/HVMetalManager.h"
#include "app/recording/LongExposureStep.h"
#include "app/recording/TimeLapseManager.h"
#include "app/recording/TimeLapseRecorder.h"
#include "cli/InterruptSignal.h"
#include "cli/ProgressLine.h"
#include "cli/StartUp.h"
#include "platform/base/Paths.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/photos/PhotoLibrary.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <iostream>
#include <unistd.h>

namespace tempello::cli {

namespace {

// The headless camera's frame rate: enough for every frame of a time-lapse,
// and for long exposures to gather several frames a second.
constexpr double kCameraFramesPerSecond = 5;

// Shows the recording's progress on the terminal and ends the run with its outcome.
class ConsoleStatus final : public RecordingStatusDelegate, public ShutterView {
 public:
  ConsoleStatus(const CapturePlan& plan, LongExposureStep& longExposure)
      : plan_(plan), longExposure_(longExposure), secondsPerFrame_(captureDurationSeconds(plan) / static_cast<double>(plan.nframes)),
        interactive_(isatty(STDERR_FILENO) != 0) {}

  void setShutter(ShutterControl* shutter) { shutter_ = shutter; }
  int exitStatus() const { return exitStatus_; }

  void setShutterSelected(bool) override {}
  void showCountdown(int secondsLeft) override {
    if (secondsLeft > 0) std::cerr << "Starting in " << secondsLeft << "..." << std::endl;
  }
  void hideCountdown() override {}

  void recordingDidStart() override {
    clock_.start();
    show(0);
  }
  void recordingDidStop() override {
    longExposure_.setSlowShutterActive(false);
    shutter_->recordingDidStop();
    if (interactive_) std::cerr << '\n';
    std::cerr << "Finishing the movie..." << std::endl;
  }
  void recordingProgress(std::int64_t count, std::int64_t) override { show(count); }
  void setSlowShutterActive(bool active) override { longExposure_.setSlowShutterActive(active); }

  void recordingDidFinish(const RecordingOutcome& outcome) override {
    switch (outcome.kind) {
      case RecordingOutcome::Kind::stored:
        std::cerr << "Stored " << outcome.frames << " frames in the video library." << std::endl;
        std::cout << outcome.file.string() << std::endl;
        exitStatus_ = 0;
        break;
      case RecordingOutcome::Kind::notStored:
      case RecordingOutcome::Kind::tooShort:
        std::cerr << outcome.message << std::endl;
        exitStatus_ = 1;
        break;
      case RecordingOutcome::Kind::failed:
        std::cerr << "The movie could not be written: " << outcome.message << std::endl;
        exitStatus_ = 1;
        break;
    }
    QCoreApplication::quit();
  }

 private:
  void show(std::int64_t done) {
    const double elapsed = clock_.elapsed() / 1000.0;
    const double left = static_cast<double>(plan_.nframes - done) * secondsPerFrame_;
    const std::string line = progressLine(done, plan_.nframes, elapsed, left);
    if (interactive_) {
      std::cerr << '\r' << line << std::flush;
    } else {
      std::cerr << line << '\n' << std::flush;
    }
  }

  CapturePlan plan_;
  LongExposureStep& longExposure_;
  ShutterControl* shutter_ = nullptr;
  double secondsPerFrame_;
  bool interactive_;
  QElapsedTimer clock_;
  int exitStatus_ = 1;
};

}  // namespace

int runCapture(const CaptureOptions& options) {
  int argc = 1;
  char name[] = "tempello";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);

  auto opened = openCamera(options.camera, kCameraFramesPerSecond);
  if (auto* error = std::get_if<std::string>(&opened)) {
    std::cerr << "tempello capture: " << *error << std::endl;
    return 2;
  }
  const std::unique_ptr<capture::SimulatedCamera> camera = std::move(std::get<0>(opened));

  photos::PhotoLibrary& library = photos::PhotoLibrary::shared();
  // Running the capture command is the user's consent to store its movie.
  library.setAuthorizationPrompt([] { return true; });
  storeInterruptedCaptures(library);

  HVMetalManager stacking;
  stacking.prepare();
  const std::optional<int> speedForRun = options.captureSpeed;
  LongExposureStep longExposure(stacking, [speedForRun] {
    return speedForRun.value_or(UserDefaults::standard().integerForKey(UserDefaults::kThreshold));
  });

  imaging::RenderContext renderContext;
  ConsoleStatus status(options.plan, longExposure);
  TimeLapseRecorder recorder(
      std::make_unique<TimeLapseManager>(library, UserDefaults::standard(), paths::documents()));
  recorder.setRenderContext(&renderContext);
  recorder.setDelegate(&status);
  recorder.setVideoFormat(options.format);
  ShutterControl shutter(recorder, longExposure, status);
  status.setShutter(&shutter);
  while (shutter.timerOption() != options.timer) shutter.didTapTimer();

  FramePipeline pipeline(longExposure, [&recorder](imaging::Image image) { recorder.setCurrentImage(std::move(image)); });
  BackCameraSession session(camera->devices());
  session.setFrameHandler([&pipeline](imaging::PixelBufferPtr frame) { pipeline.captureOutput(frame); });
  session.startSession();
  session.waitUntilConfigured();
  if (options.format == VideoFormaSelected::cine4k) {
    session.beginFormatToggle();
    session.finishFormatToggle();
  }
  session.switchToCamera(static_cast<int>(caseIndex(options.lens)));
  session.waitUntilConfigured();

  bool cancelled = false;
  InterruptSignal interrupt([&] {
    if (shutter.isCountingDown()) {
      shutter.didTapShutterTest(options.plan);
      cancelled = true;
      std::cerr << "Cancelled before the first frame." << std::endl;
      QCoreApplication::quit();
    } else if (recorder.isRecording()) {
      shutter.didTapShutterTest(options.plan);
    } else {
      std::cerr << "\nStill finishing the movie; it will be stored in a moment." << std::endl;
    }
  });
  shutter.didTapShutterTest(options.plan);
  app.exec();
  return cancelled ? 1 : status.exitStatus();
}

}  // namespace tempello::cli
