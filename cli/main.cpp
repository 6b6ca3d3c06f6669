// tempello: the camera screen, and the command line. `tempello` opens the
// camera; `tempello capture ...` records a time-lapse headless; `tempello
// library ...` lists, deletes, marks and exports the stored videos;
// `tempello permissions ...` shows and sets the camera's and library's access;
// `tempello cameras` lists the cameras; `tempello account ...` signs in.
#include "cli/AccountCommand.h"
#include "cli/AppCommand.h"
#include "cli/CamerasCommand.h"
#include "cli/CaptureCommand.h"
#include "cli/CommandLine.h"
#include "cli/LibraryCommand.h"
#include "cli/PermissionsCommand.h"
#include "cli/Usage.h"
#include "platform/photos/PhotoLibrary.h"

#include <QLocale>

#include <iostream>
#include <string>
#include <variant>
#include <vector>

namespace {

const char* const kUsage =
    "usage: tempello [--camera auto|v4l2[:DEVICE]|sim[:FILE]] [--screenshot FILE] [--open NAME]\n"
    "                [--aids LIST] [--window WxH]          open the camera screen (options below)\n"
    "       tempello capture [options]                      record a time-lapse headless and store it\n"
    "       tempello library list [--favourites] [--json]   list the stored videos, newest first\n"
    "       tempello library delete ID|PATH... [--yes]      delete stored videos\n"
    "       tempello library favourite ID|PATH [--off]      mark a video a favourite, or not\n"
    "       tempello library export ID|PATH... FOLDER       copy videos' files into a folder\n"
    "       tempello permissions [grant|revoke] [camera|library]\n"
    "                                                       show or set the camera's and library's access\n"
    "       tempello cameras                                list the real (V4L2) cameras and the simulated one\n"
    "       tempello account sign-in|delete [--no-browser] [--yes]\n"
    "                                                       sign in to the account, or ask for its deletion\n"
    "       tempello --help | --version\n"
    "\n"
    "Each command explains itself and its options with --help (tempello capture --help).\n"
    "\n"
    "The camera screen's options:\n";

int capture(const std::vector<std::string>& arguments) {
  using namespace tempello::cli;
  auto parsed = parseCaptureOptions(arguments);
  if (auto* error = std::get_if<UsageError>(&parsed)) return usageError("tempello capture", error->message);
  const auto& options = std::get<CaptureOptions>(parsed);
  if (options.help) {
    std::cout << kCaptureUsage;
    return 0;
  }
  return runCapture(options);
}

int run(int argc, char** argv) {
  using namespace tempello::cli;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (!arguments.empty() && (arguments[0] == "--help" || arguments[0] == "-h")) {
    std::cout << kUsage << kAppOptions;
    return 0;
  }
  // Flags alone open the camera screen (or print its help or the version).
  if (arguments.empty() || arguments[0].starts_with("-")) return runApp(argc, argv, arguments);
  // The commands print numbers as their flags take them, with a point,
  // whatever the user's language: through QLocale, and through the C library
  // once a command's QCoreApplication has set its locale from the environment.
  QLocale::setDefault(QLocale::c());
  const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
  if (arguments[0] == "capture") return capture(rest);
  if (arguments[0] == "library") return runLibrary(rest);
  if (arguments[0] == "permissions") return runPermissions(rest);
  if (arguments[0] == "cameras") return runCameras(rest);
  if (arguments[0] == "account") return runAccount(rest);
  return usageError("tempello", unknownWord("command", arguments[0], commandWords()));
}

}  // namespace

// The commands report their failures as exit statuses; anything that still
// escapes them ends the run with its message instead of an abort. The video
// library's threads are stopped before the program's static objects go.
int main(int argc, char** argv) {
  int status = 1;
  try {
    status = run(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "tempello: " << error.what() << std::endl;
  } catch (...) {
    std::cerr << "tempello: an unexpected failure ended the run" << std::endl;
  }
  tempello::photos::PhotoLibrary::shutDownShared();
  return status;
}
