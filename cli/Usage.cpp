#include "cli/Usage.h"

#include "platform/base/PrintableText.h"

#include <algorithm>
#include <iostream>
#include <optional>

namespace tempello::cli {

namespace {

// Letters changed, added, dropped or swapped with their neighbour to make `to` of `from`.
std::size_t editDistance(std::string_view from, std::string_view to) {
  std::vector<std::vector<std::size_t>> d(from.size() + 1, std::vector<std::size_t>(to.size() + 1));
  for (std::size_t i = 0; i <= from.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= to.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= from.size(); ++i) {
    for (std::size_t j = 1; j <= to.size(); ++j) {
      const std::size_t changed = from[i - 1] == to[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + changed});
      if (i > 1 && j > 1 && from[i - 1] == to[j - 2] && from[i - 2] == to[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[from.size()][to.size()];
}

// The one of `candidates` that `word` is most likely a typing slip for: at most
// two letters changed, added, dropped or swapped, and fewer than half of the
// name's (leading dashes aside).
std::optional<std::string> likelyMeant(std::string_view word, const std::vector<std::string>& candidates) {
  constexpr std::size_t kMostSlips = 2;
  std::optional<std::string> nearest;
  std::size_t nearestDistance = kMostSlips + 1;
  // The dashes are no part of the name: "--fps" is not a slip for "--iso".
  const auto name = [](std::string_view flag) { return flag.substr(std::min(flag.find_first_not_of('-'), flag.size())); };
  for (const std::string& candidate : candidates) {
    const std::size_t distance = editDistance(name(word), name(candidate));
    if (distance < nearestDistance && distance * 2 < name(candidate).size()) {
      nearest = candidate;
      nearestDistance = distance;
    }
  }
  return nearest;
}

// "unknown WHAT 'GIVEN'", with the guess for `name`, the part of GIVEN that names it.
std::string unknown(std::string_view what, std::string_view given, std::string_view name,
                    const std::vector<std::string>& known) {
  std::string message = "unknown " + std::string(what) + " '" + printableName(given) + "'";
  if (const auto meant = likelyMeant(name, known)) message += "; did you mean " + *meant + "?";
  return message;
}

}  // namespace

int usageError(std::string_view command, std::string_view message) {
  std::cerr << command << ": " << message << "\nTry '" << command << " --help' for more information." << std::endl;
  return kUsageErrorStatus;
}

std::string unknownWord(std::string_view what, std::string_view given, const std::vector<std::string>& known) {
  return unknown(what, given, given, known);
}

std::string unknownOption(std::string_view given, const std::vector<std::string>& known) {
  return unknown("option", given, given.substr(0, given.find('=')), known);
}

}  // namespace tempello::cli
