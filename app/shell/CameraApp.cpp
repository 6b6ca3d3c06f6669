#include "app/shell/CameraApp.h"

#include "app/camera/HVMetalView.h"
#include "app/camera/ViewController.h"
#include "app/gallery/GalleryNavigation.h"
#include "app/gallery/HVVideoAccessManager.h"
#include "app/recording/InterruptedCaptures.h"
#include "app/onboarding/PermissionViewController2.h"
#include "app/settings/SettingsNavigation.h"
#include "app/shell/SceneDelegate.h"
#include "app/shell/SingleInstance.h"
#include "app/shell/WindowPlacement.h"
#include "platform/account/AccountClient.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/permissions/FirstScreen.h"
#include "platform/permissions/Permissions.h"
#include "platform/system/ExternalOpener.h"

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
// What `open` names to start on the permission page.
const char* const kPermissionPage = "permissions";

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
      {"settings", &ViewController::didTapSettings},
      {"videoOptions",
       [](ViewController& camera) {
         camera.didTapSettings();
         if (auto* settings = camera.settingsNavigation()) settings->pushVideoOptions(false);
       }},
      {"account",
       [](ViewController& camera) {
         camera.didTapSettings();
         if (auto* settings = camera.settingsNavigation()) settings->pushLoginPage(false);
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

// Waits until the screen shows what it is opened for, then writes its picture.
// Without a camera (the permission page) only the opening is waited for.
int takeScreenshot(QWidget& window, ViewController* camera, const std::filesystem::path& file) {
  QElapsedTimer waited;
  waited.start();
  // The gallery, when open, paints first: its cells then ask for their thumbnails.
  const auto ready = [camera] {
    if (camera == nullptr) return true;
    if (camera->preview()->picturesShown() < kPicturesBeforeScreenshot) return false;
    gallery::GalleryNavigation* gallery = camera->galleryNavigation();
    if (gallery == nullptr) return true;
    gallery->grab();
    return gallery->hasItsPictures();
  };
  while (waited.elapsed() < kOpeningMilliseconds || !ready()) {
    if (waited.elapsed() > kScreenshotPatienceMilliseconds) {
      std::cerr << "tempello: the screen showed no picture within a minute; no screenshot taken" << std::endl;
      return 1;
    }
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  const QImage picture = window.grab().toImage();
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
    std::vector<std::string> all = namesOf(openings());
    all.push_back(kPermissionPage);
    return all;
  }();
  return names;
}

const std::vector<std::string>& viewfinderAids() {
  static const std::vector<std::string> names = namesOf(aidSwitches());
  return names;
}

int runCameraApp(const CameraAppOptions& options) {
  photos::PhotoLibrary& library = photos::PhotoLibrary::shared();
  permissions::Permissions& permissions = permissions::Permissions::shared();
  const bool granted = permissions::opensOnCamera(permissions.status(permissions::Permission::library),
                                                  permissions.status(permissions::Permission::camera));
  // A picture of a screen changes no answer: it shows the camera screen (or
  // what it opens) whatever the permissions. "permissions" opens the page.
  const bool cameraFirst = options.open != kPermissionPage && (granted || options.screenshot);
  // The movies of interrupted captures are stored once the library may be
  // used; the permission page stores them when access is granted there.
  if (library.authorizationStatus() == photos::AuthorizationStatus::authorized) {
    storeInterruptedCaptures(library, paths::documents(),
                             !UserDefaults::standard().boolForKey(UserDefaults::kBackupOn));
  }

  // The account service the settings' account rows reach, configured once at launch.
  system::DesktopOpener browser;
  account::AccountClient account(account::AccountClient::standardConfiguration(),
                                 [&browser](const QUrl& address) { return browser.openUrl(address); });
  if (!account.configured()) logLine("Account: " + account.unavailableReason().toStdString());

  SceneDelegate scene(
      cameraFirst,
      [&options, &library, &account](QWidget* parent) {
        return new ViewController(
            CameraServices{
                .camera = options.camera,
                .library = library,
                .videos = gallery::HVVideoAccessManager::shared(),
                .defaults = UserDefaults::standard(),
                .account = account,
                .brightness = system::ScreenBrightness::shared(),
                .idle = system::IdleInhibitor::shared(),
                .motion = *options.motion,
                .documents = paths::documents(),
            },
            parent);
      },
      [&permissions](QWidget* parent, std::function<void()> continueToCamera) {
        auto* page = new onboarding::PermissionViewController2(
            onboarding::OnboardingServices{permissions, UserDefaults::standard(), paths::documents()}, parent);
        QObject::connect(page, &onboarding::PermissionViewController2::continueRequested, page,
                         std::move(continueToCamera));
        return page;
      });
  if (options.activation != nullptr) {
    QObject::connect(options.activation, &shell::SingleInstance::activated, &scene, &SceneDelegate::bringToFront);
  }
  const shell::WindowPlacement placement(paths::config() / "window.ini");
  if (options.window) {
    scene.resize(*options.window);
  } else if (options.screenshot) {
    scene.resize(shell::WindowPlacement::kDefaultSize);
  } else {
    placement.restore(scene);
  }
  scene.show();
  ViewController* camera = scene.camera();
  const auto runWindow = [&scene, &placement] {
    scene.endOnInterruptSignals();
    const int status = QApplication::exec();
    placement.save(scene);
    return status;
  };
  if (camera == nullptr) return options.screenshot ? takeScreenshot(scene, nullptr, *options.screenshot) : runWindow();

  // The manual controls act on the camera's device, there once the session started.
  if (options.open || !options.aids.empty()) camera->session().waitUntilConfigured();
  for (const std::string& aid : options.aids) run(*camera, aidSwitches(), aid);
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
  if (options.open) run(*camera, openings(), *options.open);
  if (options.screenshot) return takeScreenshot(scene, camera, *options.screenshot);
  return runWindow();
}

}  // namespace tempello
