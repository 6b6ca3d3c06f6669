#include "cli/AppCommand.h"

#include "app/shell/CameraApp.h"
#include "app/shell/SingleInstance.h"
#include "app/shell/Translations.h"
#include "cli/CameraChoice.h"
#include "cli/Flags.h"
#include "cli/Version.h"
#include "platform/base/PrintableText.h"
#include "platform/motion/MotionSourceFactory.h"

#include <QApplication>
#include <QLocale>
#include <QSize>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <iostream>
#include <string_view>

namespace tempello::cli {

const char* const kAppOptions =
    "  --camera C        auto: a real camera when there is one, else the simulated one (default);\n"
    "                    v4l2: the first real (V4L2) camera; v4l2:DEVICE: that one (/dev/video0);\n"
    "                    sim: the simulated camera over its dusk scene; sim:FILE: the simulated\n"
    "                    camera replaying a video file as its scene (tempello cameras lists them)\n"
    "  --screenshot FILE without a display: write a PNG picture of the camera screen once the\n"
    "                    live preview runs, then end\n"
    "  --open NAME       open a part of the camera screen at start: timelapse (the setup panel),\n"
    "                    iso, ss, ev, mf, wb (that manual control's wheel), gallery (the video\n"
    "                    grid), player (the newest video), settings, videoOptions, account (the\n"
    "                    sign-in page) or permissions (the permission page)\n"
    "  --aids LIST       switch viewfinder aids on at start, comma-separated: histogram,\n"
    "                    peaking, stripes, level, grid\n"
    "  --window WxH      the window's size in points, each side 320 to 2560 (default: the size it\n"
    "                    had when last closed, or 393x852 fitted to the screen)\n"
    "  -h, --help        print this help and end\n"
    "  -V, --version     print the program's name and version and end\n";

const std::string kAppUsage = std::string(
    "usage: tempello [--camera auto|v4l2[:DEVICE]|sim[:FILE]] [--screenshot FILE] [--open NAME]\n"
    "                [--aids LIST] [--window WxH]\n"
    "\n"
    "Opens the camera screen.\n") + kAppOptions;

namespace {

// The window's camera, at a phone camera's rate: long exposures stack every
// frame, and when the machine cannot keep up the camera skips frames evenly.
constexpr double kCameraFramesPerSecond = 30;

constexpr int kSmallestWindowSide = 320;
constexpr int kLargestWindowSide = 2560;

struct AppArguments {
  CameraChoice camera;
  std::optional<std::filesystem::path> screenshot;
  std::optional<std::string> open;
  std::vector<std::string> aids;
  std::optional<QSize> window;
  bool help = false;
  bool version = false;
};

// "WIDTHxHEIGHT", each a whole number of points within the window's limits.
std::optional<QSize> parseWindowSize(std::string_view text) {
  const auto side = [](std::string_view digits) -> std::optional<int> {
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    if (value < kSmallestWindowSide || value > kLargestWindowSide) return std::nullopt;
    return value;
  };
  const auto times = text.find('x');
  if (times == std::string_view::npos) return std::nullopt;
  const auto width = side(text.substr(0, times));
  const auto height = side(text.substr(times + 1));
  if (!width || !height) return std::nullopt;
  return QSize(*width, *height);
}

std::string joined(const std::vector<std::string>& names) {
  std::string list;
  for (const auto& name : names) list += (list.empty() ? "" : ", ") + name;
  return list;
}

const std::map<std::string, FlagSetter<AppArguments>>& setters() {
  static const std::map<std::string, FlagSetter<AppArguments>> table{
      {"--camera", [](AppArguments& app, const std::string& value) { return setCameraFlag(app.camera, value); }},
      {"--screenshot",
       [](AppArguments& app, const std::string& value) -> std::optional<std::string> {
         if (value.empty()) return "--screenshot needs the path of the picture to write";
         app.screenshot = value;
         return std::nullopt;
       }},
      {"--open",
       [](AppArguments& app, const std::string& value) -> std::optional<std::string> {
         const auto& names = openableScreens();
         if (std::find(names.begin(), names.end(), value) == names.end()) {
           return "--open takes one of " + joined(names) + ", not '" + value + "'";
         }
         app.open = value;
         return std::nullopt;
       }},
      {"--aids",
       [](AppArguments& app, const std::string& value) -> std::optional<std::string> {
         const auto& known = viewfinderAids();
         app.aids.clear();
         std::size_t start = 0;
         while (start <= value.size()) {
           const std::size_t comma = std::min(value.find(',', start), value.size());
           const std::string aid = value.substr(start, comma - start);
           if (std::find(known.begin(), known.end(), aid) == known.end()) {
             return "--aids takes a comma-separated list of " + joined(known) + ", not '" + value + "'";
           }
           if (std::find(app.aids.begin(), app.aids.end(), aid) == app.aids.end()) app.aids.push_back(aid);
           start = comma + 1;
         }
         return std::nullopt;
       }},
      {"--window",
       [](AppArguments& app, const std::string& value) -> std::optional<std::string> {
         const auto size = parseWindowSize(value);
         if (!size) {
           return "--window takes WIDTHxHEIGHT in points, each from " + std::to_string(kSmallestWindowSide) + " to " +
                  std::to_string(kLargestWindowSide) + " (for example 393x852), not '" + value + "'";
         }
         app.window = *size;
         return std::nullopt;
       }},
  };
  return table;
}

const Switches<AppArguments>& switches() {
  static const Switches<AppArguments> table{
      {"--help", [](AppArguments& app) { app.help = true; }},
      {"-h", [](AppArguments& app) { app.help = true; }},
      {"--version", [](AppArguments& app) { app.version = true; }},
      {"-V", [](AppArguments& app) { app.version = true; }},
  };
  return table;
}

std::variant<AppArguments, std::string> parse(const std::vector<std::string>& arguments) {
  AppArguments parsed;
  if (auto error = applyFlags(arguments, setters(), parsed, switches())) return *error;
  return parsed;
}

// What the start that asked for the window handed on, for the console:
// " (startup id ID, activation token TOKEN)", or nothing.
std::string launchText(const shell::ActivationRequest& request) {
  std::string given;
  const auto add = [&given](const char* what, const QString& value) {
    if (value.isEmpty()) return;
    given += (given.empty() ? " (" : ", ") + std::string(what) + " " + printableName(value.toStdString());
  };
  add("startup id", request.startupId);
  add("activation token", request.activationToken);
  return given.empty() ? given : given + ")";
}

}  // namespace

std::vector<std::string> appFlags() { return flagNames(setters(), switches()); }

int runApp(int argc, char** argv, const std::vector<std::string>& arguments) {
  auto parsed = parse(arguments);
  if (auto* error = std::get_if<std::string>(&parsed)) return usageError("tempello", *error);
  const AppArguments& app = std::get<AppArguments>(parsed);
  if (app.help) {
    std::cout << kAppUsage;
    return 0;
  }
  if (app.version) {
    std::cout << versionLine() << "\n";
    return 0;
  }
  // A screenshot needs no display.
  if (app.screenshot) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const shell::ActivationRequest thisStart = shell::ActivationRequest::fromEnvironment();
  QApplication application(argc, argv);
  // Qt takes the C library's locale from the environment; numbers in log
  // lines keep a point, and the screens format theirs through QLocale.
  std::setlocale(LC_NUMERIC, "C");
  // The window belongs to the desktop entry of that name (its icon, its launcher).
  QGuiApplication::setDesktopFileName(shell::SingleInstance::kBusName);
  // One window per session: a later start brings the running one to the front
  // and ends. A screenshot runs beside it and never claims nor activates.
  std::unique_ptr<shell::SingleInstance> instance;
  if (!app.screenshot) {
    instance = shell::SingleInstance::forThisSession();
    if (instance->claim(thisStart) == shell::SingleInstance::Role::Activated) return 0;
    QObject::connect(instance.get(), &shell::SingleInstance::activated, [](const shell::ActivationRequest& request) {
      std::cerr << "tempello: brought to the front by another start" << launchText(request) << std::endl;
    });
  }
  // The translation for the user's language: beside the program in the build,
  // in the installed tree's data folder.
  const QString programFolder = QCoreApplication::applicationDirPath();
  shell::installTranslations(QLocale(), {programFolder + QStringLiteral("/translations"),
                                         programFolder + QStringLiteral("/" TEMPELLO_TRANSLATIONS_FROM_PROGRAM)});

  auto opened = openCamera(app.camera, kCameraFramesPerSecond);
  if (auto* failure = std::get_if<CameraFailure>(&opened)) {
    std::cerr << "tempello: " << failure->message << std::endl;
    return failure->exitStatus;
  }
  if (const auto& note = std::get<OpenedCamera>(opened).note) std::cerr << *note << std::endl;
  const std::unique_ptr<capture::Camera> camera = std::move(std::get<OpenedCamera>(opened).camera);
  // The simulated sensor turns with the device, like a phone's camera.
  const std::unique_ptr<motion::MotionSource> motion = motion::makeMotionSource();
  camera->setDeviceOrientation(motion->orientation());
  QObject::connect(motion.get(), &motion::MotionSource::orientationChanged,
                   [&camera](DeviceOrientation orientation) { camera->setDeviceOrientation(orientation); });
  return runCameraApp({.camera = camera->devices(),
                       .motion = motion.get(), .screenshot = app.screenshot, .open = app.open, .aids = app.aids, .window = app.window,
                       .activation = instance.get()});
}

}  // namespace tempello::cli
