// tempello: the camera screen, and the command line. `tempello` opens the
// camera; `tempello capture ...` records a time-lapse headless; `tempello
// library ...` lists, deletes, marks and exports the stored videos;
// `tempello permissions ...` shows and sets the camera's and library's access;
// `tempello cameras` lists the cameras; `tempello account ...` signs in.
#include "cli/AccountCommand.h"
#include "cli/AppCommand.h"
#include "cli/CamerasCommand.h"
#include "cli/CaptureCommand.h"
#include "cli/LibraryCommand.h"
#include "cli/PermissionsCommand.h"
#include "platform/photos/PhotoLibrary.h"

#include <iostream>
#include <string>
#include <variant>
#include <vector>

namespace {

const char* const kUsage =
    "usage: tempello [--camera auto|v4l2[:DEVICE]|sim[:FILE]] [--screenshot FILE] [--window WxH]\n"
    "                                   open the camera screen\n"
    "       tempello cameras             list the cameras: the real (V4L2) ones and the simulated one\n"
    "       tempello account sign-in|delete [--no-browser]   sign in to the account, or ask for its deletion\n"
    "       tempello capture [options]   record a time-lapse headless and store it (see tempello capture --help)\n"
    "       tempello library list [--favourites] [--json]   list the stored videos, newest first\n"
    "       tempello library delete ID|PATH... [--yes]      delete stored videos\n"
    "       tempello library favourite ID|PATH [--off]      mark a video a favourite, or not\n"
    "       tempello library export ID|PATH... FOLDER       copy videos' files into a folder\n"
    "       (see tempello library --help)\n"
    "       tempello permissions [grant|revoke] [camera|library]   show or set the camera's and library's access\n";

int capture(const std::vector<std::string>& arguments) {
  using namespace tempello::cli;
  auto parsed = parseCaptureOptions(arguments);
  if (auto* error = std::get_if<UsageError>(&parsed)) {
    std::cerr << "tempello capture: " << error->message << "\n\n" << kCaptureUsage;
    return 2;
  }
  const auto& options = std::get<CaptureOptions>(parsed);
  if (options.help) {
    std::cout << kCaptureUsage;
    return 0;
  }
  return runCapture(options);
}

int run(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (!arguments.empty() && (arguments[0] == "--help" || arguments[0] == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  if (arguments.empty() || arguments[0].starts_with("--")) return tempello::cli::runApp(argc, argv, arguments);
  const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
  if (arguments[0] == "capture") return capture(rest);
  if (arguments[0] == "library") return tempello::cli::runLibrary(rest);
  if (arguments[0] == "permissions") return tempello::cli::runPermissions(rest);
  if (arguments[0] == "cameras") return tempello::cli::runCameras(rest);
  if (arguments[0] == "account") return tempello::cli::runAccount(rest);
  std::cerr << "tempello: unknown command '" << arguments[0] << "'\n" << kUsage;
  return 2;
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
