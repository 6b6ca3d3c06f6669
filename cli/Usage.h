#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tempello::cli {

// The exit status of a command line the program cannot take.
inline constexpr int kUsageErrorStatus = 2;

// Says on standard error what is wrong with the command line of `command`
// ("tempello capture") in one line, and where its help is in a second:
//   tempello capture: --frames takes a whole number from 2 to 6000, not '0'
//   Try 'tempello capture --help' for more information.
// Returns kUsageErrorStatus.
int usageError(std::string_view command, std::string_view message);

// "unknown option '--fames'", ending in "; did you mean --frames?" when one of
// `known` is a likely typing slip for it.
std::string unknownOption(std::string_view given, const std::vector<std::string>& known);

// The one of `candidates` that `word` is most likely a typing slip for: at most
// two letters changed, added, dropped or swapped, and fewer than half of the
// name's (leading dashes aside).
std::optional<std::string> likelyMeant(std::string_view word, const std::vector<std::string>& candidates);

}  // namespace tempello::cli
