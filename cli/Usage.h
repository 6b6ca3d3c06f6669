#pragma once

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

// "unknown WHAT 'GIVEN'" ("unknown command 'captrue'"), ending in "; did you
// mean capture?" when one of `known` is a likely typing slip for it.
std::string unknownWord(std::string_view what, std::string_view given, const std::vector<std::string>& known);

// unknownWord for an option: "--fames=60" is taken as a slip of "--frames" as much as "--fames" is.
std::string unknownOption(std::string_view given, const std::vector<std::string>& known);

}  // namespace tempello::cli
