#include "cli/AppCommand.h"

#include "app/shell/CameraApp.h"
#include "cli/CameraChoice.h"
#include "cli/Flags.h"
#include "cli/StartUp.h"
#include "platform/photos/PhotoLibrary.h"

#include <QApplication>
#include <cstdlib>
#include <iostream>

namespace tempello::cli {

const char* const kAppUsage =
    "usage: tempello [--camera sim|sim:FILE] [--screenshot FILE]\n"
    "\n"
    "Opens the camera screen.\n"
    "  --camera C        sim: the simulated camera over its dusk scene (default);\n"
    "                    sim:FILE: the simulated camera replaying a video file as its scene\n"
    "  --screenshot FILE without a display: write a PNG picture of the camera screen once the\n"
    "                    live preview runs, then end\n";

namespace {

// The window's camera: as fast as this kind of machine sustains at full
// resolution with the whole pipeline running.
constexpr double kCameraFramesPerSecond = 10;

struct AppArguments {
  CameraChoice camera;
  std::optional<std::filesystem::path> screenshot;
};

std::variant<AppArguments, std::string> parse(const std::vector<std::string>& arguments) {
  const std::map<std::string, FlagSetter<AppArguments>> setters{
      {"--camera", [](AppArguments& app, const std::string& value) { return setCameraFlag(app.camera, value); }},
      {"--screenshot",
       [](AppArguments& app, const std::string& value) -> std::optional<std::string> {
         if (value.empty()) return "--screenshot needs the path of the picture to write";
         app.screenshot = value;
         return std::nullopt;
       }},
  };
  AppArguments parsed;
  if (auto error = applyFlags(arguments, setters, parsed)) return *error;
  return parsed;
}

}  // namespace

int runApp(int argc, char** argv, const std::vector<std::string>& arguments) {
  auto parsed = parse(arguments);
  if (auto* error = std::get_if<std::string>(&parsed)) {
    std::cerr << "tempello: " << *error << "\n\n" << kAppUsage;
    return 2;
  }
  const AppArguments& app = std::get<AppArguments>(parsed);
  // A screenshot needs no display.
  if (app.screenshot) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);

  auto opened = openCamera(app.camera, kCameraFramesPerSecond);
  if (auto* error = std::get_if<std::string>(&opened)) {
    std::cerr << "tempello: " << *error << std::endl;
    return 2;
  }
  const auto camera = std::move(std::get<0>(opened));
  storeInterruptedCaptures(photos::PhotoLibrary::shared());
  return runCameraApp({.camera = camera->devices(), .screenshot = app.screenshot});
}

}  // namespace tempello::cli
