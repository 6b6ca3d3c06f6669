#include "cli/LibraryArguments.h"

#include "cli/Usage.h"
#include "platform/base/PrintableText.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace tempello::cli {

namespace fs = std::filesystem;

namespace {

// The video whose id is `argument`: an exact id wins over prefixes.
std::vector<const LibraryVideo*> byId(const std::string& argument, const std::vector<LibraryVideo>& videos) {
  std::vector<const LibraryVideo*> exact, prefixed;
  for (const LibraryVideo& video : videos) {
    const IdMatch match = matchId(argument, video);
    if (match == IdMatch::exact) exact.push_back(&video);
    if (match == IdMatch::prefix) prefixed.push_back(&video);
  }
  return exact.empty() ? prefixed : exact;
}

const LibraryVideo* byPath(const std::string& argument, const std::vector<LibraryVideo>& videos) {
  std::error_code error;
  if (!fs::exists(argument, error)) return nullptr;
  const fs::path wanted = fs::weakly_canonical(argument, error);
  if (error) return nullptr;
  for (const LibraryVideo& video : videos) {
    if (!video.file) continue;
    const fs::path file = fs::weakly_canonical(*video.file, error);
    if (!error && file == wanted) return &video;
  }
  return nullptr;
}

}  // namespace

std::variant<CommandWords, std::string> splitWords(const std::vector<std::string>& words,
                                                   const std::set<std::string>& allowed) {
  CommandWords split;
  bool flagsEnded = false;
  for (const std::string& word : words) {
    if (!flagsEnded && word == "--") {
      flagsEnded = true;
    } else if (!flagsEnded && word.starts_with("-") && word.size() > 1) {
      if (!allowed.contains(word)) return unknownOption(word, {allowed.begin(), allowed.end()});
      split.flags.insert(word);
    } else {
      split.operands.push_back(word);
    }
  }
  return split;
}

ResolvedVideos resolveVideos(const std::vector<std::string>& arguments, const std::vector<LibraryVideo>& videos) {
  ResolvedVideos resolved;
  for (const std::string& argument : arguments) {
    std::vector<const LibraryVideo*> named = byId(argument, videos);
    if (named.empty()) {
      if (const LibraryVideo* video = byPath(argument, videos)) named.push_back(video);
    }
    if (named.size() != 1) {
      resolved.errors.push_back("'" + printableName(argument) + "' " +
                                (named.empty() ? "is neither the id nor the file of a video in the library"
                                               : "is the start of several videos' ids; give more of it"));
      continue;
    }
    if (std::find(resolved.videos.begin(), resolved.videos.end(), named.front()) == resolved.videos.end())
      resolved.videos.push_back(named.front());
  }
  return resolved;
}

}  // namespace tempello::cli
