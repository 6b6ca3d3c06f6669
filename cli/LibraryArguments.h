#pragma once

#include "cli/LibraryVideos.h"

#include <set>
#include <string>
#include <variant>
#include <vector>

namespace tempello::cli {

// The words after `tempello library <command>`: its flags and its operands.
// Error policy: a bad word is a value, the message to print (exit status 2).

struct CommandWords {
  std::set<std::string> flags;
  std::vector<std::string> operands;
};

// Splits `words` into the flags this command takes (`allowed`) and operands;
// "--" ends the flags, so that a file named "--x" can be given. An unknown flag
// is an error naming it.
std::variant<CommandWords, std::string> splitWords(const std::vector<std::string>& words,
                                                   const std::set<std::string>& allowed);

// The videos that `arguments` name, each an id (see matchId) or the path of a
// video's playable file (the same file after resolving links and "..": a copy
// or a path outside the library names none), in order and each once. Every
// argument that names no video, or several, has its message in `errors`.
struct ResolvedVideos {
  std::vector<const LibraryVideo*> videos;
  std::vector<std::string> errors;
};
ResolvedVideos resolveVideos(const std::vector<std::string>& arguments, const std::vector<LibraryVideo>& videos);

}  // namespace tempello::cli
