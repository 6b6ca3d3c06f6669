#include "cli/LibraryCommand.h"

#include "cli/LibraryArguments.h"
#include "cli/LibraryExport.h"
#include "cli/LibraryListing.h"
#include "cli/LibraryVideos.h"
#include "cli/StartUp.h"
#include "cli/Usage.h"
#include "platform/base/PrintableText.h"
#include "platform/permissions/Permissions.h"

#include <QCoreApplication>
#include <algorithm>
#include <cctype>
#include <clocale>
#include <functional>
#include <iostream>
#include <unistd.h>

namespace tempello::cli {

const char* const kLibraryUsage =
    "usage: tempello library list [--favourites] [--json]\n"
    "       tempello library delete ID|PATH... [--yes]\n"
    "       tempello library favourite ID|PATH [--off]\n"
    "       tempello library export ID|PATH... FOLDER\n"
    "\n"
    "list       the stored videos, newest first: id, date (local time), duration,\n"
    "           favourite, file. --favourites lists only the favourites; --json prints\n"
    "           one JSON array of {id, created (ISO 8601 local time with its offset from\n"
    "           UTC), duration (s), favourite, file (null when gone)}. Interrupted\n"
    "           captures still waiting to be stored are said on standard error.\n"
    "delete     deletes the videos; asks on the terminal first, unless --yes (needed\n"
    "           when standard input is not a terminal).\n"
    "favourite  makes the video a favourite, or not with --off; prints its new state.\n"
    "export     copies the videos' files into FOLDER under their own names, never\n"
    "           replacing a file there (\"name (2).MOV\"); prints each path written.\n"
    "\n"
    "Opening the library waits up to 30 s (or TEMPELLO_LIBRARY_WAIT seconds) for another\n"
    "Tempello process using it, saying so after a second, then exits with status 1.\n"
    "\n"
    "A video is named by the id list prints (or its full identifier) or by the path of\n"
    "its file. Control characters and bytes that are not UTF-8 in file names are printed\n"
    "as escapes (\\n, \\xff, ...), so that every video is one line. Exit status: 0 done,\n"
    "1 the library cannot be read or changed, a copy failed, or nothing was deleted;\n"
    "2 bad arguments, or an id or path that names no video (then nothing is changed).\n"
    "-h, --help prints this help.\n";

namespace {

int usageError(const std::string& message) { return cli::usageError("tempello library", message); }

// The library of this user, or none after saying why Tempello may not use it
// and which command allows it. Running a library command is the user's consent
// where nothing is decided yet; a denial stays a denial. The movies of
// interrupted captures are stored first (listing or changing the library is
// the user's consent to store them); what still waits to be stored goes into
// `waiting`, when asked, and is said before the refusal when refused.
photos::PhotoLibrary* openLibrary(std::vector<std::string>* waiting = nullptr) {
  permissions::Permissions& permissions = permissions::Permissions::shared();
  const std::optional<std::string> noAccess = whyNoAccess(permissions, permissions::Permission::library);
  photos::PhotoLibrary& library = permissions.library();
  std::vector<std::string> notStored = storeInterruptedCaptures(library);
  if (noAccess) {
    if (waiting)
      for (const std::string& sentence : notStored) std::cerr << sentence << "\n";
    std::cerr << "tempello library: " << *noAccess << std::endl;
    return nullptr;
  }
  if (waiting) *waiting = std::move(notStored);
  return &library;
}

// The videos, or none after saying why the library cannot be read.
std::optional<std::vector<LibraryVideo>> readVideos(photos::PhotoLibrary& library) {
  LibraryVideos read = loadVideos(library);
  if (!read.error.empty()) {
    std::cerr << "tempello library: cannot read the video library: " << printableName(read.error) << std::endl;
    return std::nullopt;
  }
  return std::move(read.videos);
}

// The videos that `arguments` name, or none after saying which name none.
std::optional<std::vector<const LibraryVideo*>> namedVideos(const std::vector<std::string>& arguments,
                                                           const std::vector<LibraryVideo>& videos) {
  ResolvedVideos resolved = resolveVideos(arguments, videos);
  for (const std::string& error : resolved.errors) std::cerr << "tempello library: " << error << "\n";
  if (!resolved.errors.empty()) return std::nullopt;
  return std::move(resolved.videos);
}

int list(const CommandWords& words) {
  if (!words.operands.empty()) return usageError("list takes no operands");
  std::vector<std::string> waiting;
  photos::PhotoLibrary* const library = openLibrary(&waiting);
  if (!library) return 1;
  for (const std::string& sentence : waiting) std::cerr << sentence << "\n";
  const auto videos = readVideos(*library);
  if (!videos) return 1;
  std::vector<const LibraryVideo*> shown;
  for (const LibraryVideo& video : *videos)
    if (!words.flags.contains("--favourites") || video.asset.isFavorite) shown.push_back(&video);
  if (words.flags.contains("--json")) {
    printListingJson(shown);
  } else if (shown.empty() && !(videos->empty() && !waiting.empty())) {
    // With captures waiting to be stored the library is not what the user would call empty.
    std::cerr << (videos->empty() ? "The video library is empty." : "No video is a favourite.") << std::endl;
  } else {
    printListing(shown);
  }
  return 0;
}

// Asks on the terminal; true for "y" or "yes".
bool confirmed(const std::vector<const LibraryVideo*>& videos) {
  for (const LibraryVideo* video : videos) std::cerr << "  " << video->id << "  " << fileText(*video) << "\n";
  std::cerr << "Delete " << videos.size() << " video(s)? [y/N] " << std::flush;
  std::string answer;
  std::getline(std::cin, answer);
  std::transform(answer.begin(), answer.end(), answer.begin(), [](unsigned char c) { return std::tolower(c); });
  answer.erase(std::remove_if(answer.begin(), answer.end(), [](unsigned char c) { return std::isspace(c); }),
               answer.end());
  return answer == "y" || answer == "yes";
}

int deleteNamed(const CommandWords& words) {
  if (words.operands.empty()) return usageError("delete needs the ids or files of the videos to delete");
  photos::PhotoLibrary* const library = openLibrary();
  if (!library) return 1;
  const auto videos = readVideos(*library);
  if (!videos) return 1;
  const auto named = namedVideos(words.operands, *videos);
  if (!named) return 2;
  if (!words.flags.contains("--yes")) {
    if (!isatty(STDIN_FILENO)) {
      std::cerr << "tempello library: standard input is not a terminal to confirm on; add --yes to delete"
                << std::endl;
      return 2;
    }
    if (!confirmed(*named)) {
      std::cerr << "Nothing deleted." << std::endl;
      return 1;
    }
  }
  std::vector<photos::Asset> assets;
  for (const LibraryVideo* video : *named) assets.push_back(video->asset);
  if (const std::string error = deleteVideos(*library, assets); !error.empty()) {
    std::cerr << "tempello library: cannot delete: " << printableName(error) << std::endl;
    return 1;
  }
  std::cout << "Deleted " << assets.size() << " video(s)." << std::endl;
  return 0;
}

int favourite(const CommandWords& words) {
  if (words.operands.size() != 1) return usageError("favourite takes one video's id or file");
  photos::PhotoLibrary* const library = openLibrary();
  if (!library) return 1;
  const auto videos = readVideos(*library);
  if (!videos) return 1;
  const auto named = namedVideos(words.operands, *videos);
  if (!named) return 2;
  const LibraryVideo& video = *named->front();
  const bool wanted = !words.flags.contains("--off");
  if (const std::string error = setFavourite(*library, video.asset, wanted); !error.empty()) {
    std::cerr << "tempello library: cannot change the favourite: " << printableName(error) << std::endl;
    return 1;
  }
  std::cout << video.id << "  " << (wanted ? "favourite" : "not favourite") << std::endl;
  return 0;
}

int exportTo(const CommandWords& words) {
  if (words.operands.size() < 2) return usageError("export needs the videos' ids or files and a folder");
  const std::filesystem::path folder = words.operands.back();
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) {
    return usageError("cannot export to '" + printableName(folder.native()) + "': " +
                      (std::filesystem::exists(folder, error) ? "it is not a folder" : "no such folder"));
  }
  photos::PhotoLibrary* const library = openLibrary();
  if (!library) return 1;
  const auto videos = readVideos(*library);
  if (!videos) return 1;
  const auto named = namedVideos({words.operands.begin(), words.operands.end() - 1}, *videos);
  if (!named) return 2;
  return exportVideos(*named, folder);
}

struct Command {
  const char* name;
  std::function<int(const CommandWords&)> run;
};

const Command kCommands[] = {{"list", list}, {"delete", deleteNamed}, {"favourite", favourite}, {"export", exportTo}};

}  // namespace

std::map<std::string, std::vector<std::string>> libraryCommandFlags() {
  return {{"list", {"--favourites", "--json", "--help", "-h"}},
          {"delete", {"--yes", "--help", "-h"}},
          {"favourite", {"--off", "--help", "-h"}},
          {"export", {"--help", "-h"}}};
}

int runLibrary(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return usageError("missing command: list, delete, favourite or export");
  if (arguments[0] == "--help" || arguments[0] == "-h") {
    std::cout << kLibraryUsage;
    return 0;
  }
  const auto command = std::find_if(std::begin(kCommands), std::end(kCommands),
                                    [&](const Command& c) { return arguments[0] == c.name; });
  if (command == std::end(kCommands)) {
    return usageError(unknownWord("command", arguments[0], {"list", "delete", "favourite", "export"}));
  }
  const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
  const std::vector<std::string> flags = libraryCommandFlags().at(command->name);
  const auto words = splitWords(rest, {flags.begin(), flags.end()});
  if (const auto* error = std::get_if<std::string>(&words)) return usageError(*error);
  const CommandWords& given = std::get<CommandWords>(words);
  if (given.flags.contains("--help") || given.flags.contains("-h")) {
    std::cout << kLibraryUsage;
    return 0;
  }
  int argc = 1;
  char name[] = "tempello";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");  // Qt took the user's; numbers keep a point (see main)
  return command->run(given);
}

}  // namespace tempello::cli
