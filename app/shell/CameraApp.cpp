#include "app/shell/CameraApp.h"

#include "app/camera/HVMetalView.h"
#include "app/camera/ViewController.h"
#include "app/recording/InterruptedCaptures.h"
#include "platform/base/Paths.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <iostream>

namespace tempello {

namespace {

// Pictures the preview shows before the screenshot is taken, so that it shows
// the scene rather than the first frame after start-up.
constexpr std::int64_t kPicturesBeforeScreenshot = 5;
constexpr int kScreenshotPatienceMilliseconds = 60'000;
// Long enough for any opening animation to end.
constexpr int kOpeningMilliseconds = 1'000;

using Opening = void (ViewController::*)();
const std::vector<std::pair<std::string, Opening>>& openings() {
  static const std::vector<std::pair<std::string, Opening>> all{
      {"timelapse", &ViewController::didTapDashboardButton},
      {"iso", &ViewController::didTapISO},
      {"ss", &ViewController::didTapSS},
      {"ev", &ViewController::didTapEV},
      {"mf", &ViewController::didTapMF},
      {"wb", &ViewController::didTapWB},
  };
  return all;
}

void open(ViewController& camera, const std::string& name) {
  for (const auto& [openable, opening] : openings()) {
    if (openable == name) (camera.*opening)();
  }
}

int takeScreenshot(ViewController& camera, const std::filesystem::path& file) {
  QElapsedTimer waited;
  waited.start();
  while (camera.preview()->picturesShown() < kPicturesBeforeScreenshot || waited.elapsed() < kOpeningMilliseconds) {
    if (waited.elapsed() > kScreenshotPatienceMilliseconds) {
      std::cerr << "tempello: the camera showed no picture within a minute; no screenshot taken" << std::endl;
      return 1;
    }
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  const QImage picture = camera.grab().toImage();
  if (!picture.save(QString::fromStdString(file.string()), "PNG")) {
    std::cerr << "tempello: could not write the screenshot to " << file << std::endl;
    return 1;
  }
  std::cout << file.string() << std::endl;
  return 0;
}

}  // namespace

const std::vector<std::string>& openableScreens() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    for (const auto& opening : openings()) all.push_back(opening.first);
    return all;
  }();
  return names;
}

int runCameraApp(const CameraAppOptions& options) {
  photos::PhotoLibrary& library = photos::PhotoLibrary::shared();
  // Until there is a permission screen, opening the camera counts as consent
  // to keep its movies in the video library; a denial stays a denial.
  library.setAuthorizationPrompt([] { return true; });
  // Only now can the movies of interrupted captures be stored; one the library
  // refuses is offered again at the next start.
  storeInterruptedCaptures(library, paths::documents(),
                           !UserDefaults::standard().boolForKey(UserDefaults::kBackupOn));

  ViewController camera(CameraServices{
      .camera = options.camera,
      .library = library,
      .defaults = UserDefaults::standard(),
      .brightness = system::ScreenBrightness::shared(),
      .idle = system::IdleInhibitor::shared(),
      .documents = paths::documents(),
  });
  camera.resize(options.window);
  camera.show();
  if (options.open) {
    // The manual controls act on the camera's device, there once the session started.
    camera.session().waitUntilConfigured();
    open(camera, *options.open);
  }
  if (options.screenshot) return takeScreenshot(camera, *options.screenshot);
  return QApplication::exec();
}

}  // namespace tempello
