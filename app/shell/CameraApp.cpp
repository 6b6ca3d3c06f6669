#include "app/shell/CameraApp.h"

#include "app/camera/HVMetalView.h"
#include "app/camera/ViewController.h"
#include "app/gallery/GalleryNavigation.h"
#include "app/gallery/HVVideoAccessManager.h"
#include "app/recording/InterruptedCaptures.h"
#include "app/shell/SingleInstance.h"
#include "platform/base/Paths.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <functional>
#include <iostream>

namespace tempello {

namespace {

// Pictures the preview shows before the screenshot is taken, so that it shows
// the scene rather than the first frame after start-up.
constexpr std::int64_t kPicturesBeforeScreenshot = 5;
constexpr int kScreenshotPatienceMilliseconds = 60'000;
// Long enough for any opening animation to end.
constexpr int kOpeningMilliseconds = 1'000;

using Opening = std::function<void(ViewController&)>;
const std::vector<std::pair<std::string, Opening>>& openings() {
  static const std::vector<std::pair<std::string, Opening>> all{
      {"timelapse", &ViewController::didTapDashboardButton},
      {"iso", &ViewController::didTapISO},
      {"ss", &ViewController::didTapSS},
      {"ev", &ViewController::didTapEV},
      {"mf", &ViewController::didTapMF},
      {"wb", &ViewController::didTapWB},
      // The thumbnail opens the newest video in the player, over the grid.
      {"player", &ViewController::didTapThumbnail},
      {"gallery",
       [](ViewController& camera) {
         camera.didTapThumbnail();
         if (auto* gallery = camera.galleryNavigation()) gallery->popPager(false);
       }},
  };
  return all;
}

const std::vector<std::pair<std::string, Opening>>& aidSwitches() {
  static const std::vector<std::pair<std::string, Opening>> all{
      {"histogram", &ViewController::didTapHisto},    {"peaking", &ViewController::didTapFocusPeaking},
      {"stripes", &ViewController::didTapZebra},      {"level", &ViewController::didTapTiltmeter},
      {"grid", &ViewController::didTapGrid},
  };
  return all;
}

void run(ViewController& camera, const std::vector<std::pair<std::string, Opening>>& actions, const std::string& name) {
  for (const auto& [known, action] : actions) {
    if (known == name) action(camera);
  }
}

std::vector<std::string> namesOf(const std::vector<std::pair<std::string, Opening>>& actions) {
  std::vector<std::string> names;
  for (const auto& action : actions) names.push_back(action.first);
  return names;
}

int takeScreenshot(ViewController& camera, const std::filesystem::path& file) {
  QElapsedTimer waited;
  waited.start();
  // The gallery, when open, paints first: its cells then ask for their thumbnails.
  const auto galleryReady = [&camera] {
    gallery::GalleryNavigation* gallery = camera.galleryNavigation();
    if (gallery == nullptr) return true;
    gallery->grab();
    return gallery->hasItsPictures();
  };
  while (camera.preview()->picturesShown() < kPicturesBeforeScreenshot || waited.elapsed() < kOpeningMilliseconds ||
         !galleryReady()) {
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
  static const std::vector<std::string> names = namesOf(openings());
  return names;
}

const std::vector<std::string>& viewfinderAids() {
  static const std::vector<std::string> names = namesOf(aidSwitches());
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
      .videos = gallery::HVVideoAccessManager::shared(),
      .defaults = UserDefaults::standard(),
      .brightness = system::ScreenBrightness::shared(),
      .idle = system::IdleInhibitor::shared(),
      .motion = *options.motion,
      .documents = paths::documents(),
  });
  if (options.activation != nullptr) QObject::connect(options.activation, &shell::SingleInstance::activated, &camera, [&camera] {
    camera.setWindowState(camera.windowState() & ~Qt::WindowMinimized); camera.raise(); camera.activateWindow();
  });
  camera.resize(options.window);
  camera.show();
  // The manual controls act on the camera's device, there once the session started.
  if (options.open || !options.aids.empty()) camera.session().waitUntilConfigured();
  for (const std::string& aid : options.aids) run(camera, aidSwitches(), aid);
  if (options.open == "gallery" || options.open == "player") {
    // The gallery opens on the library's videos, once they are listed.
    gallery::HVVideoAccessManager& videos = gallery::HVVideoAccessManager::shared();
    while (!videos.allVideosFetched()) QApplication::processEvents(QEventLoop::AllEvents, 20);
    if (videos.shownCount() == 0) {
      std::cerr << "tempello: the video library holds no video yet, so the " << *options.open
                << " cannot open; record one first (tempello capture)" << std::endl;
      return 1;
    }
  }
  if (options.open) run(camera, openings(), *options.open);
  if (options.screenshot) return takeScreenshot(camera, *options.screenshot);
  return QApplication::exec();
}

}  // namespace tempello
