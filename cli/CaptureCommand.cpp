#include "cli/CaptureCommand.h"

#include "app/engine/CaptureEngine.h"
#include "app/engine/FormatChoice.h"
#include "app/engine/ManualControls.h"
#include "cli/CaptureDryRun.h"
#include "cli/CapturePreflight.h"
#include "cli/InterruptSignal.h"
#include "cli/ProgressLine.h"
#include "cli/StartUp.h"
#include "platform/base/Paths.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/permissions/Permissions.h"
#include "platform/photos/PhotoLibrary.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <clocale>
#include <cstdio>
#include <iostream>
#include <thread>
#include <unistd.h>

namespace tempello::cli {

namespace {

// The headless camera's frame rate. A long exposure stacks every frame the
// camera delivers, so it gets a phone camera's full rate: the more frames in
// a window, the smoother its motion blur. Without one, a frame only needs to
// be there when the next movie frame is due, and the camera spares the cores.
double cameraFramesPerSecond(const CapturePlan& plan) { return plan.longExposureTime > 0 ? 30 : 5; }

// Shows the recording's progress on the terminal and ends the run with its outcome.
class ConsoleStatus final : public RecordingStatusDelegate, public ShutterView {
 public:
  explicit ConsoleStatus(const CapturePlan& plan)
      : plan_(plan), secondsPerFrame_(captureDurationSeconds(plan) / static_cast<double>(plan.nframes)),
        interactive_(isatty(STDERR_FILENO) != 0) {}

  void setEngine(const CaptureEngine* engine) { engine_ = engine; }
  int exitStatus() const { return exitStatus_; }
  // A recording has started: its outcome ends the run.
  bool started() const { return clock_.isValid(); }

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
  // One line every few seconds, not every half second: finishing at full
  // resolution can take minutes.
  void finishingProgress(const FinishingProgress& progress) override {
    catchUp(progress.framesKept);
    if (progress.framesLeft == 0 || (finishingShown_.isValid() && finishingShown_.elapsed() < 5000)) return;
    finishingShown_.start();
    std::string line = "Finishing the movie: " + std::to_string(progress.framesKept) + " frames kept, " +
                       std::to_string(progress.framesLeft) + " left to encode";
    if (progress.secondsLeft > 0) line += ", about " + formatDuration(static_cast<float>(progress.secondsLeft)) + " left";
    std::cerr << line << std::endl;
  }
  void setSlowShutterActive(bool) override {}

  void recordingDidFinish(const RecordingOutcome& outcome) override {
    if (outcome.kind == RecordingOutcome::Kind::stored || outcome.kind == RecordingOutcome::Kind::notStored) {
      catchUp(outcome.frames);
    }
    std::cerr << outcomeText(outcome) << std::endl;
    if (outcome.kind == RecordingOutcome::Kind::stored) std::cout << outcome.file.string() << std::endl;
    exitStatus_ = outcome.kind == RecordingOutcome::Kind::stored && outcome.writeFailure.empty() ? 0 : 1;
    QCoreApplication::quit();
  }

 private:
  // The last frames reach the disk after the capture has stopped: the bar
  // follows them there.
  void catchUp(std::int64_t kept) {
    if (kept <= shown_) return;
    show(kept);
    if (interactive_) std::cerr << '\n';
  }

  void show(std::int64_t done) {
    shown_ = done;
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
  QElapsedTimer finishingShown_;
  std::int64_t shown_ = 0;
  int exitStatus_ = 1;
};

// The camera of the chosen lens, the format it runs for the chosen video
// format, and the wheel steps of the manual values on it.
struct CameraPlan {
  capture::CaptureFormat format;
  ManualStepPlan manual;
};

capture::DeviceType deviceTypeOf(ActiveBackCamera lens) {
  switch (lens) {
    case ActiveBackCamera::wideAngle:
      return capture::DeviceType::wideAngle;
    case ActiveBackCamera::ultraWideAngle:
      return capture::DeviceType::ultraWide;
    case ActiveBackCamera::telefoto:
      return capture::DeviceType::telephoto;
  }
  return capture::DeviceType::wideAngle;
}

// Found as the session will set the camera up: a lens the camera lacks leaves
// the wide angle in use, and a format the lens lacks leaves it on its own.
std::variant<CameraPlan, std::string> planCamera(const CaptureOptions& options, const capture::Camera& camera) {
  const capture::CaptureDevice* device = camera.device(deviceTypeOf(options.lens));
  const ActiveBackCamera lens = device != nullptr ? options.lens : ActiveBackCamera::wideAngle;
  if (device == nullptr) device = camera.devices().front();
  const bool is4k = options.format == VideoFormaSelected::cine4k;
  const capture::CaptureFormat format = formatFor(device->formats(), is4k).value_or(device->activeFormat());
  const std::string where = "the " + lensName(lens) + " lens at " + (is4k ? "cine4k" : "fullRes") + " (camera " +
                            std::to_string(format.dimensions.width) + "x" + std::to_string(format.dimensions.height) +
                            ")";
  auto manual = planManualSteps(options.manual, *device, format, where);
  if (auto* error = std::get_if<std::string>(&manual)) return *error;
  return CameraPlan{format, std::get<ManualStepPlan>(std::move(manual))};
}

// Sets the manual values as the camera screen's wheels do, then waits for a
// frame taken with them, so that the movie's first frame has them too. The
// camera has at most one frame in flight: the second frame to arrive after
// the change was taken after it, and is the current image once a third arrives.
void applyManualValues(CaptureEngine& engine, const ManualStepPlan& manual) {
  if (manual.steps.empty()) return;
  ManualControls& controls = engine.manualControls();
  std::string said;
  for (const ManualStep& step : manual.steps) {
    controls.select(step.setting);
    controls.apply(step.setting, step.step);
    said += (said.empty() ? "" : ", ") + step.value;
  }
  std::cerr << "Camera set by hand: " << said << std::endl;
  const std::int64_t before = engine.pipeline().framesReceived();
  QElapsedTimer waited;
  waited.start();
  // A camera that has stopped delivering does not hold the capture up for long.
  while (engine.pipeline().framesReceived() < before + 3 && waited.elapsed() < 5000) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

std::string outcomeText(const RecordingOutcome& outcome) {
  const std::string frames = std::to_string(outcome.frames);
  const std::string taken = std::to_string(outcome.frames + outcome.dropped);
  const std::string drops = outcome.dropped > 0 ? " (" + std::to_string(outcome.dropped) +
                                                      " lost on their way to the movie)"
                                                : "";
  const std::string stopped =
      outcome.writeFailure.empty() ? "" : "Writing stopped early: " + outcome.writeFailure + ". ";
  const std::string timing = timingNotes(outcome);
  const std::string notes = timing.empty() ? "" : " " + timing;
  switch (outcome.kind) {
    case RecordingOutcome::Kind::stored:
      if (outcome.dropped > 0)
        return stopped + "Stored " + frames + " of " + taken + " frames" + drops + " in the video library." + notes;
      return stopped + "Stored " + frames + " frames in the video library." + notes;
    case RecordingOutcome::Kind::notStored:
      return stopped + outcome.message + notes;
    case RecordingOutcome::Kind::tooShort:
      return outcome.message;
    case RecordingOutcome::Kind::failed:
      return "The movie could not be written: " + outcome.message;
  }
  return outcome.message;
}

// The first long exposure stacks from its first frame on, instead of
// waiting for fresh memory; a camera that sends no frame does not hold the
// capture up for long.
void waitForStackingMemory(const CaptureEngine& engine, const CapturePlan& plan) {
  if (plan.longExposureTime == 0) return;
  QElapsedTimer waited;
  waited.start();
  while (!engine.longExposure().isPrepared() && waited.elapsed() < 5000) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

int runCapture(const CaptureOptions& options) {
  int argc = 1;
  char name[] = "tempello";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");  // Qt took the user's; numbers keep a point (see main)

  auto opened = openCamera(options.camera, cameraFramesPerSecond(options.plan));
  if (auto* failure = std::get_if<CameraFailure>(&opened)) {
    std::cerr << "tempello capture: " << failure->message << std::endl;
    return failure->exitStatus;
  }
  if (const auto& note = std::get<OpenedCamera>(opened).note) std::cerr << *note << std::endl;
  const std::unique_ptr<capture::Camera> camera = std::move(std::get<OpenedCamera>(opened).camera);

  // The manual values need the lens and format of the run; they are checked
  // before anything is written.
  auto planned = planCamera(options, *camera);
  if (auto* error = std::get_if<std::string>(&planned)) {
    std::cerr << "tempello capture: " << *error << std::endl;
    return 2;
  }
  const CameraPlan& cameraPlan = std::get<CameraPlan>(planned);
  for (const std::string& note : cameraPlan.manual.notes) std::cerr << note << std::endl;
  if (options.dryRun) {
    std::cout << dryRunText(options, cameraPlan.format, cameraPlan.manual);
    return 0;
  }

  permissions::Permissions& permissions = permissions::Permissions::shared();
  const std::optional<std::string> noAccess = whyCaptureHasNoAccess(permissions);
  photos::PhotoLibrary& library = permissions.library();
  storeInterruptedCaptures(library);
  if (noAccess) {
    std::cerr << "tempello capture: " << *noAccess << std::endl;
    return 1;
  }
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
  // The camera sees the scene as the device is held from its first frame on.
  camera->setDeviceOrientation(options.orientation);
  engine.start();
  engine.setVideoFormat(options.format);
  engine.setLens(options.lens);
  engine.setTimerOption(options.timer);
  // The movie is marked to turn the picture back upright.
  engine.recorder().setOrientation(options.orientation);
  engine.waitUntilConfigured();
  applyManualValues(engine, cameraPlan.manual);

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
  // A camera lost mid-capture ends it: the movie is stored with the frames
  // taken, and the run fails. Lost before the first frame, nothing is stored.
  engine.setCameraLostHandler([&](const std::string& why) {
    std::cerr << "\nThe camera is gone: " << why << std::endl;
    if (!status.started()) QCoreApplication::quit();
  });
  engine.prepareLongExposure(options.plan);
  waitForStackingMemory(engine, options.plan);
  engine.didTapShutterTest(options.plan);
  app.exec();
  return cancelled || engine.isCameraLost() ? 1 : status.exitStatus();
}

}  // namespace tempello::cli
