#pragma once

#include "app/camera/ViewController.h"
#include "app/gallery/HVVideoAccessManager.h"
#include "platform/capture/sim/SimulatedCamera.h"
#include "platform/motion/ScriptedMotion.h"

#include <QDBusConnection>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace tempello::testing {

// The camera screen over the simulated camera (or another), with its own library and a
// screen without backlight or desktop services, shown in a 393 × 852 window.
class CameraScreenFixture : public ::testing::Test {
 protected:
  CameraScreenFixture() { open(TEMPELLO_BIN_DIR "/default.so"); }

  // The camera screen anew, with the viewfinder overlays' kernels from
  // `filterLibrary`, over `with` or else the simulated camera.
  void open(const std::filesystem::path& filterLibrary, std::unique_ptr<capture::Camera> with = nullptr) {
    screen.reset();
    camera.reset();
    const std::filesystem::path root = folder.path().toStdString();
    library = photos::PhotoLibrary::open({root / "Videos", root / "index.sqlite", root / "thumbnails",
                                          root / "authorization"});
    library->setAuthorizationPrompt([] { return true; });
    videos = std::make_unique<gallery::HVVideoAccessManager>(*library);
    if (with == nullptr) {
      auto made = capture::SimulatedCamera::create({.framesPerSecond = 10});
      with = std::move(std::get<std::unique_ptr<capture::SimulatedCamera>>(made));
    }
    camera = std::move(with);
    screen = std::make_unique<ViewController>(services(filterLibrary));
    screen->resize(393, 852);
    screen->show();
    screen->session().waitUntilConfigured();
  }

  // What the camera screen works with here, once open() made the library and the camera.
  CameraServices services(const std::filesystem::path& filterLibrary = TEMPELLO_BIN_DIR "/default.so") {
    return CameraServices{
        .camera = camera->devices(),
        .library = *library,
        .videos = *videos,
        .defaults = UserDefaults::standard(),
        .account = *account,
        .brightness = brightness,
        .idle = idle,
        .motion = motion,
        .documents = std::filesystem::path(folder.path().toStdString()),
        .kernelLibrary = TEMPELLO_BIN_DIR "/HVLib.so",
        .filterLibrary = filterLibrary,
    };
  }

  QTemporaryDir folder;
  // The library notifies the video list until it is gone: the list goes last.
  std::unique_ptr<gallery::HVVideoAccessManager> videos;
  std::unique_ptr<photos::PhotoLibrary> library;
  std::unique_ptr<capture::Camera> camera;
  motion::ScriptedMotion motion;
  // No account service unless a test configures one before open().
  std::unique_ptr<account::AccountClient> account =
      std::make_unique<account::AccountClient>(std::monostate(), [](const QUrl&) { return false; });
  system::ScreenBrightness brightness{folder.filePath("no-backlight").toStdString(),
                                      system::ServiceBus::over(QDBusConnection(QStringLiteral("tempello-no-bus")))};
  system::IdleInhibitor idle{system::ServiceBus::over(QDBusConnection(QStringLiteral("tempello-no-bus")))};
  std::unique_ptr<ViewController> screen;
};

}  // namespace tempello::testing
