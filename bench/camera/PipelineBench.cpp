// Measures the camera screen's frame pipeline with the simulated camera:
//   camera_pipeline_bench rate [WIDTHxHEIGHT] [fps] [seconds] [recording|viewfinder|wheel|aids|longExposure]
//       frames the camera delivered, the pipeline drew and the preview showed,
//       against the camera's declared rate, with the cost of each stage, while
//       a time-lapse records at half-second intervals (or only the viewfinder
//       runs, or the viewfinder runs while the ISO wheel turns: a new ISO set
//       through the manual controls on the main thread at every frame, or the
//       viewfinder runs with every aid on: focus peaking, highlight stripes and
//       the histogram)
//   camera_pipeline_bench first-frame [runs]
//       from building the camera screen to its first preview picture
// See README.md for the figures measured on the development machine.
#include "app/camera/HVMetalView.h"
#include "app/camera/ViewController.h"
#include "app/engine/FramePipeline.h"
#include "app/engine/ManualControls.h"
#include "app/gallery/HVVideoAccessManager.h"
#include "app/recording/TimeLapseManager.h"
#include "platform/capture/CaptureSession.h"
#include "platform/capture/sim/SimulatedCamera.h"
#include "platform/motion/ScriptedMotion.h"
#include "platform/system/IdleInhibitor.h"
#include "platform/system/ScreenBrightness.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace tempello::bench {
namespace {

using Clock = std::chrono::steady_clock;

// What runs beside the viewfinder.
enum class Load { recording, viewfinder, wheel, aids, longExposure };

// Durations of one stage, in milliseconds.
class StageTimes {
 public:
  void add(Clock::duration took) {
    std::lock_guard lock(mutex_);
    millis_.push_back(std::chrono::duration<double, std::milli>(took).count());
  }
  void print(const char* stage) {
    std::lock_guard lock(mutex_);
    if (millis_.empty()) return;
    std::sort(millis_.begin(), millis_.end());
    double sum = 0;
    for (double m : millis_) sum += m;
    std::printf("  %-30s mean %6.2f ms   median %6.2f ms   p95 %6.2f ms   (%zu)\n", stage,
                sum / static_cast<double>(millis_.size()), millis_[millis_.size() / 2],
                millis_[millis_.size() * 95 / 100], millis_.size());
  }

 private:
  std::mutex mutex_;
  std::vector<double> millis_;
};

// The preview, timed.
class TimedPreview final : public PreviewSink {
 public:
  TimedPreview(HVMetalView& view, StageTimes& times) : view_(view), times_(times) {}
  void draw(const imaging::Image& image, const Decoration& decoration) override {
    const auto start = Clock::now();
    view_.draw(image, decoration);
    times_.add(Clock::now() - start);
  }

 private:
  HVMetalView& view_;
  StageTimes& times_;
};

std::unique_ptr<capture::SimulatedCamera> simulatedCamera(double fps) {
  auto made = capture::SimulatedCamera::create({.framesPerSecond = fps});
  if (auto* error = std::get_if<std::string>(&made)) {
    std::fprintf(stderr, "%s\n", error->c_str());
    std::exit(1);
  }
  return std::move(std::get<0>(made));
}

// A scripted turn of the ISO wheel: one step further at every call, back and
// forth across the whole wheel, applied as the camera screen applies it.
class IsoWheelTurn {
 public:
  explicit IsoWheelTurn(capture::CaptureDevice& device)
      : controls_([&device] { return &device; }), highest_(controls_.select(CameraSettingsSelected::iso).highestStep) {}

  void turn(StageTimes& times) {
    if (step_ == 0) direction_ = 1;
    if (step_ == highest_) direction_ = -1;
    step_ += direction_;
    const auto start = Clock::now();
    controls_.apply(CameraSettingsSelected::iso, step_);
    times.add(Clock::now() - start);
    ++turns_;
  }
  std::int64_t turns() const { return turns_; }

 private:
  ManualControls controls_;
  int highest_;
  int step_ = 0;
  int direction_ = 1;
  std::int64_t turns_ = 0;
};

int rate(capture::Dimensions size, double fps, double seconds, Load load) {
  const bool recording = load == Load::recording || load == Load::longExposure;
  QTemporaryDir folder;
  const std::filesystem::path root = folder.path().toStdString();
  auto library = photos::PhotoLibrary::open({root / "Videos", root / "index", root / "thumbs", root / "auth"});
  library->setAuthorizationPrompt([] { return true; });
  auto camera = simulatedCamera(fps);
  capture::CaptureDevice& wide = *camera->devices().front();
  const auto formats = wide.formats();
  const auto format = std::find_if(formats.begin(), formats.end(),
                                   [&](const capture::CaptureFormat& f) { return f.dimensions == size; });
  if (format == formats.end()) {
    std::fprintf(stderr, "the simulated camera has no %dx%d format\n", size.width, size.height);
    return 2;
  }
  (void)wide.lockForConfiguration();
  (void)wide.setActiveFormat(*format);
  wide.unlockForConfiguration();

  // The preview of a phone: 393 × 524 points at three pixels a point.
  QGraphicsScene scene;
  auto* view = new HVMetalView;
  scene.addItem(view);
  view->setDevicePixelRatio(3);
  view->resize(393, 524);
  imaging::RenderContext context;
  view->setupMetalView(&context);

  // A time-lapse records every half second while the camera runs, as during a capture.
  HVMetalManager stacking;
  stacking.prepare();
  LongExposureStep longExposure(stacking, [] { return 0; });
  TimeLapseRecorder recorder(std::make_unique<TimeLapseManager>(*library, UserDefaults::standard(), root));
  recorder.setRenderContext(&context);
  recorder.setVideoFormat(VideoFormaSelected::fullRes);
  // Or 2-second motion-blur long exposures, half a second apart, whose
  // windows open and close the stacking as the camera screen's engine does.
  struct Windows final : RecordingStatusDelegate {
    explicit Windows(LongExposureStep& step) : step_(step) {}
    void recordingDidStart() override {}
    void recordingDidStop() override {}
    void recordingProgress(std::int64_t, std::int64_t) override {}
    void setSlowShutterActive(bool active) override { step_.setSlowShutterActive(active); }
    void recordingDidFinish(const RecordingOutcome&) override {}
    LongExposureStep& step_;
  } windows(longExposure);
  recorder.setDelegate(&windows);
  recorder.configure(load == Load::longExposure ? CapturePlan{.nframes = 6000, .delay = 0, .longExposureTime = 3}
                                                : CapturePlan{.nframes = 6000});

  StageTimes pipelineTimes, previewTimes, wheelTimes;
  IsoWheelTurn wheel(wide);
  TimedPreview preview(*view, previewTimes);
  ViewfinderAids aids;
  if (load == Load::aids) {
    if (!aids.setFocusPeakingShowing(true) || !aids.setHighlightShowing(true)) return 1;
    aids.setShowingHisto(true);
    // The histogram is counted inside the pipeline stage, the overlays inside
    // the preview render; the screen's view would take the counts here.
    aids.setHistogramHandler([](const analysis::HistoData&) {});
  }
  FramePipeline pipeline(longExposure, aids,
                         [&recorder](imaging::Image image, int framesStacked) {
                           recorder.setCurrentImage(std::move(image), framesStacked);
                         });
  pipeline.setPreview(&preview);

  dispatch::DispatchQueue videoQueue("videoQueue", dispatch::QoS::userInteractive);
  capture::VideoDataOutput output;
  output.setSampleBufferHandler(
      [&](imaging::PixelBufferPtr frame) {
        const auto start = Clock::now();
        pipeline.captureOutput(frame);
        pipelineTimes.add(Clock::now() - start);
      },
      videoQueue);
  capture::CaptureSession session;
  session.beginConfiguration();
  session.addInput(wide);
  session.addOutput(output);
  output.connection()->setPortrait(true);
  session.commitConfiguration();

  const char* const loads[] = {"recording every 0.5 s", "viewfinder only", "viewfinder, ISO wheel turned every frame",
                               "viewfinder with focus peaking, stripes and the histogram",
                               "2 s motion-blur long exposures, every camera frame stacked"};
  std::printf("camera %dx%d at %.0f fps for %.0f s, preview 1179x1572, %s\n", size.width, size.height, fps, seconds,
              loads[static_cast<int>(load)]);
  session.startRunning();
  QApplication::processEvents();
  if (load == Load::longExposure) {
    // As the engine does before the shutter: the stacking memory first.
    longExposure.prepare(SlowShutterMode::motionBlur);
    while (!longExposure.isPrepared()) QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  if (recording) recorder.start();
  QElapsedTimer clock;
  clock.start();
  const std::int64_t shownBefore = view->picturesShown();
  std::int64_t lastFrame = pipeline.framesReceived();
  while (clock.elapsed() < seconds * 1000) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    if (load == Load::wheel && pipeline.framesReceived() != lastFrame) {
      lastFrame = pipeline.framesReceived();
      wheel.turn(wheelTimes);
    }
  }
  const double elapsed = clock.elapsed() / 1000.0;
  const std::int64_t received = pipeline.framesReceived();
  const std::int64_t drawn = pipeline.framesDrawn();
  const std::int64_t shown = view->picturesShown() - shownBefore;
  const std::int64_t recorded = recorder.timeLapseCount();
  session.stopRunning();
  videoQueue.drain();
  if (recording) recorder.stop();

  std::printf("  declared   %6.0f frames  (%.1f fps)\n", fps * elapsed, fps);
  std::printf("  delivered  %6lld frames  (%.1f fps)\n", static_cast<long long>(received), received / elapsed);
  std::printf("  drawn      %6lld frames  (%.1f fps)\n", static_cast<long long>(drawn), drawn / elapsed);
  std::printf("  shown      %6lld frames  (%.1f fps)\n", static_cast<long long>(shown), shown / elapsed);
  std::printf("  recorded   %6lld movie frames\n", static_cast<long long>(recorded));
  std::printf("  ISO set    %6lld times by the wheel\n", static_cast<long long>(wheel.turns()));
  pipelineTimes.print("pipeline, preview included");
  previewTimes.print("preview render");
  wheelTimes.print("wheel turn (main thread)");
  // Let the movie finish before the library goes away.
  QElapsedTimer finishing;
  finishing.start();
  while (recording && finishing.elapsed() < 20000 && library->fetchVideos().count() == 0) {
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  return 0;
}

int firstFrame(int runs) {
  QTemporaryDir folder;
  const std::filesystem::path root = folder.path().toStdString();
  // The library notifies the video list until it is gone: the list goes last.
  std::unique_ptr<gallery::HVVideoAccessManager> videos;
  auto library = photos::PhotoLibrary::open({root / "Videos", root / "index", root / "thumbs", root / "auth"});
  videos = std::make_unique<gallery::HVVideoAccessManager>(*library);
  system::ScreenBrightness brightness(root / "none", system::ServiceBus::over(QDBusConnection(QStringLiteral("none"))));
  system::IdleInhibitor idle(system::ServiceBus::over(QDBusConnection(QStringLiteral("none"))));
  motion::ScriptedMotion motion;
  account::AccountClient account(std::monostate(), [](const QUrl&) { return false; });
  std::vector<double> millis;
  for (int run = 0; run < runs; ++run) {
    QElapsedTimer clock;
    clock.start();
    auto camera = simulatedCamera(10);
    ViewController screen(CameraServices{.camera = camera->devices(), .library = *library,
                                         .videos = *videos, .defaults = UserDefaults::standard(), .account = account,
                                         .brightness = brightness,
                                         .idle = idle, .motion = motion, .documents = root});
    screen.resize(393, 852);
    screen.show();
    while (screen.preview()->picturesShown() == 0) QApplication::processEvents(QEventLoop::AllEvents, 1);
    millis.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
  }
  std::sort(millis.begin(), millis.end());
  std::printf("start to first preview picture over %d runs: median %.0f ms, fastest %.0f ms, slowest %.0f ms\n", runs,
              millis[millis.size() / 2], millis.front(), millis.back());
  return 0;
}

}  // namespace
}  // namespace tempello::bench

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QTemporaryDir home;
  setenv("TEMPELLO_HOME", home.path().toLocal8Bit().constData(), 0);
  QApplication app(argc, argv);
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "rate") {
    tempello::capture::Dimensions size{1920, 1080};
    if (argc > 2) std::sscanf(argv[2], "%dx%d", &size.width, &size.height);
    const double fps = argc > 3 ? std::atof(argv[3]) : 30;
    const double seconds = argc > 4 ? std::atof(argv[4]) : 10;
    using tempello::bench::Load;
    const std::string load = argc > 5 ? argv[5] : "recording";
    return tempello::bench::rate(size, fps, seconds,
                                 load == "viewfinder" ? Load::viewfinder
                                 : load == "wheel"    ? Load::wheel
                                 : load == "aids"     ? Load::aids
                                 : load == "longExposure" ? Load::longExposure
                                                      : Load::recording);
  }
  if (mode == "first-frame") return tempello::bench::firstFrame(argc > 2 ? std::atoi(argv[2]) : 5);
  std::fprintf(stderr, "usage: camera_pipeline_bench rate [WIDTHxHEIGHT] [fps] [seconds] "
                       "[recording|viewfinder|wheel|aids|longExposure]\n"
                       "       camera_pipeline_bench first-frame [runs]\n");
  return 2;
}
