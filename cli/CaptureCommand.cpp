#include "cli/CaptureCommand.h"

#include "app/recording/HVMetalManager.h"
#include "app/recording/LongExposureStep.h"
#include "app/recording/TimeLapseManager.h"
#include "app/recording/TimeLapseRecorder.h"
#include "cli/InterruptSignal.h"
#include "cli/ProgressLine.h"
#include "cli/StartUp.h"
#include "platform/base/Paths.h"
#include "platform/capture/FrameSource.h"
#include "platform/capture/ProceduralScene.h"
#include "platform/capture/VideoFileScene.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/photos/PhotoLibrary.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <iostream>
#include <unistd.h>

namespace tempello::cli {

namespace {

// The headless camera's frame rate: enough for every frame of a time-lapse.
constexpr double kCameraFramesPerSecond = 5;

std::unique_ptr<capture::Scene> makeScene(const CaptureOptions& options) {
  if (options.sceneFile) return std::make_unique<capture::VideoFileScene>(*options.sceneFile);
  return std::make_unique<capture::ProceduralScene>(1.0 / kCameraFramesPerSecond);
}

// Shows the recording's progress on the terminal and ends the run with its outcome.
class ConsoleStatus final : public RecordingStatusDelegate {
 public:
  ConsoleStatus(const CapturePlan& plan, LongExposureStep& longExposure)
      : plan_(plan), longExposure_(longExposure), secondsPerFrame_(captureDurationSeconds(plan) / static_cast<double>(plan.nframes)),
        interactive_(isatty(STDERR_FILENO) != 0) {}

  int exitStatus() const { return exitStatus_; }

  void recordingDidStart() override {
    clock_.start();
    show(0);
  }
  void recordingDidStop() override {
    longExposure_.setSlowShutterActive(false);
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
        std::cerr << outcome.message << std::endl;
        exitStatus_ = 1;
        break;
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
  double secondsPerFrame_;
  bool interactive_;
  QElapsedTimer clock_;
  int exitStatus_ = 1;
};

// Counts the self-timer down on the terminal, then calls `go`.
void countDown(int seconds, std::function<void()> go) {
  if (seconds <= 0) {
    go();
    return;
  }
  std::cerr << "Starting in " << seconds << "..." << std::endl;
  QTimer::singleShot(1000, [seconds, go = std::move(go)] { countDown(seconds - 1, go); });
}

}  // namespace

int runCapture(const CaptureOptions& options) {
  int argc = 1;
  char name[] = "tempello";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);

  std::unique_ptr<capture::Scene> scene;
  try {
    scene = makeScene(options);
  } catch (const std::exception& error) {
    std::cerr << "tempello capture: " << error.what() << std::endl;
    return 2;
  }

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
  longExposure.setSlowShutterMode(options.plan.slowShutterMode);

  imaging::RenderContext renderContext;
  ConsoleStatus status(options.plan, longExposure);
  TimeLapseRecorder recorder(
      std::make_unique<TimeLapseManager>(library, UserDefaults::standard(), paths::documents()));
  recorder.setRenderContext(&renderContext);
  recorder.setDelegate(&status);
  recorder.setVideoFormat(options.format);
  recorder.configure(options.plan);

  const auto [width, height] = movieSize(options.format);
  dispatch::DispatchQueue videoQueue("videoQueue", dispatch::QoS::userInteractive);
  capture::FrameSource camera(std::move(scene), width, height, kCameraFramesPerSecond);
  camera.start(videoQueue, [&recorder, &longExposure](imaging::PixelBufferPtr frame) {
    if (auto image = longExposure.process(frame)) recorder.setCurrentImage(std::move(*image));
  });

  InterruptSignal interrupt([&recorder] {
    if (recorder.isRecording()) {
      recorder.stop();
    } else {
      std::cerr << "\nStill finishing the movie; it will be stored in a moment." << std::endl;
    }
  });
  countDown(rawValue(options.timer), [&recorder] { recorder.start(); });
  app.exec();

  camera.stop();
  return status.exitStatus();
}

}  // namespace tempello::cli
