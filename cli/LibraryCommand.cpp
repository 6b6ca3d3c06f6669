#include "cli/LibraryCommand.h"

#include "cli/StartUp.h"
#include "platform/base/PrintableText.h"
#include "platform/photos/PhotoLibrary.h"

#include <QCoreApplication>
#include <cstdio>
#include <future>
#include <iostream>

namespace tempello::cli {

namespace {

const char* const kLibraryUsage =
    "usage: tempello library list\n"
    "\n"
    "Lists the videos in the video library, newest first: date, duration, favourite, file.\n"
    "Control characters and bytes that are not UTF-8 in file names are printed as escapes\n"
    "(\\n, \\xff, ...), so that every video is one line. Exit status 1 when the library\n"
    "cannot be read.\n";

std::string durationText(double seconds) {
  const int whole = static_cast<int>(seconds);
  char text[32];
  std::snprintf(text, sizeof text, "%d:%02d", whole / 60, whole % 60);
  return text;
}

std::string playableFile(photos::PhotoLibrary& library, const photos::Asset& asset) {
  std::promise<std::string> file;
  library.requestPlayableFile(asset, [&file](std::optional<std::filesystem::path> path) {
    file.set_value(path ? printableName(path->native()) : "(file missing)");
  });
  return file.get_future().get();
}

}  // namespace

int runLibrary(const std::vector<std::string>& arguments) {
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
    std::cout << kLibraryUsage;
    return 0;
  }
  if (arguments.size() != 1 || arguments[0] != "list") {
    std::cerr << "tempello library: " << (arguments.empty() ? "missing command" : "unknown command '" + arguments[0] + "'")
              << "\n" << kLibraryUsage;
    return 2;
  }
  int argc = 1;
  char name[] = "tempello";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  photos::PhotoLibrary& library = photos::PhotoLibrary::shared();
  // Like a capture, listing the library is the user's consent to store in it
  // the movies of interrupted captures.
  library.setAuthorizationPrompt([] { return true; });
  storeInterruptedCaptures(library);
  const photos::FetchResult videos = library.fetchVideos();
  if (!videos.ok()) {
    std::cerr << "tempello library: cannot read the video library: " << printableName(videos.error().toStdString())
              << std::endl;
    return 1;
  }
  if (videos.count() == 0) {
    std::cerr << "The video library is empty." << std::endl;
    return 0;
  }
  for (const photos::Asset& asset : videos.objects()) {
    std::cout << asset.creationDate.toString("yyyy-MM-dd HH:mm:ss").toStdString() << "  "
              << durationText(asset.duration) << "  " << (asset.isFavorite ? "favourite" : "-        ") << "  "
              << playableFile(library, asset) << "\n";
  }
  std::cout << std::flush;
  return 0;
}

}  // namespace tempello::cli
