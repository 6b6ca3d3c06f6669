#include "cli/CaptureCommand.h"

#include "app/camera/engine/CaptureEngine.h"
#include "cli/CapturePreflight.h"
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
  explicit ConsoleStatus(const CapturePlan& plan)
      : plan_(plan), secondsPerFrame_(captureDurationSeconds(plan) / static_cast<double>(plan.nframes)),
        interactive_(isatty(STDERR_FILENO) != 0) {}

  void setEngine(const CaptureEngine* engine) { engine_ = engine; }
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
    if (interactive_) std::cerr << '\n';
    std::cerr << "Finishing the movie..." << std::endl;
  }
  void recordingProgress(std::int64_t count, std::int64_t) override { show(count); }
  void setSlowShutterActive(bool) override {}

  void recordingDidFinish(const RecordingOutcome& outcome) override {
    std::cerr << outcomeText(outcome) << std::endl;
    if (outcome.kind == RecordingOutcome::Kind::stored) std::cout << outcome.file.string() << std::endl;
    exitStatus_ = outcome.kind == RecordingOutcome::Kind::stored && outcome.writeFailure.empty() ? 0 : 1;
    QCoreApplication::quit();
  }

 private:
  void show(std::int64_t done) {
    const double elapsed = clock_.elapsed() / 1000.0;
    const double left = static_cast<double>(plan_.nframes - done) * secondsPerFrame_;
    const std::int64_t dropped = engine_ != nullptr ? engine_->recorder().framesDropped() : 0;
    const std::string line = progressLine(done, plan_.nframes, elapsed, left, dropped);
    if (interactive_) {
      std::cerr << '\r' << line << std::flush;
    } else {
      std::cerr << line << '\n' << std::flush;
    }
  }

  CapturePlan plan_;
  const CaptureEngine* engine_ = nullptr;
  double secondsPerFrame_;
  bool interactive_;
  QElapsedTimer clock_;
  int exitStatus_ = 1;
};

}  // namespace

std::string outcomeText(const RecordingOutcome& outcome) {
  const std::string frames = std::to_string(outcome.frames);
  const std::string taken = std::to_string(outcome.frames + outcome.dropped);
  const std::string drops = outcome.dropped > 0 ? " (" + std::to_string(outcome.dropped) +
                                                      " dropped: the encoder fell behind)"
                                                : "";
  const std::string stopped =
      outcome.writeFailure.empty() ? "" : "Writing stopped early: " + outcome.writeFailure + ". ";
  switch (outcome.kind) {
    case RecordingOutcome::Kind::stored:
      if (outcome.dropped > 0) return stopped + "Stored " + frames + " of " + taken + " frames" + drops + " in the video library.";
      return stopped + "Stored " + frames + " frames in the video library.";
    case RecordingOutcome::Kind::notStored:
      return stopped + outcome.message;
    case RecordingOutcome::Kind::tooShort:
      return outcome.message;
    case RecordingOutcome::Kind::failed:
      return "The movie could not be written: " + outcome.message;
  }
  return outcome.message;
}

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
  if (auto why = whyCaptureCannotStart(options, paths::documents(), library)) {
    std::cerr << "tempello capture: " << *why << std::endl;
    return 1;
  }

  ConsoleStatus status(options.plan);
  const std::optional<int> speedForRun = options.captureSpeed;
  CaptureEngine engine(
      CaptureEngineServices{
          .camera = camera->devices(),
          .library = library,
          .defaults = UserDefaults::standard(),
          .documents = paths::documents(),
          .kernelLibrary = compute::bundledResource("HVLib", "so"),
          .captureSpeed = speedForRun ? std::function<int()>([speed = *speedForRun] { return speed; })
                                      : std::function<int()>(),
          .quality = options.quality,
      },
      status, status);
  status.setEngine(&engine);
  engine.start();
  engine.setVideoFormat(options.format);
  engine.setLens(options.lens);
  engine.setTimerOption(options.timer);
  engine.waitUntilConfigured();

  bool cancelled = false;
  InterruptSignal interrupt([&] {
    if (engine.shutter().isCountingDown()) {
      engine.didTapShutterTest(options.plan);
      cancelled = true;
      std::cerr << "Cancelled before the first frame." << std::endl;
      QCoreApplication::quit();
    } else if (engine.recorder().isRecording()) {
      engine.didTapShutterTest(options.plan);
    } else {
      std::cerr << "\nStill finishing the movie; it will be stored in a moment." << std::endl;
    }
  });
  engine.didTapShutterTest(options.plan);
  app.exec();
  return cancelled ? 1 : status.exitStatus();
}

}  // namespace tempello::cli
