#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace tempello::media {

struct RecoveredMovie {
  std::filesystem::path file;
  std::int64_t frameCount = 0;
};

// Looks in `folder` (the documents folder) for movies whose writer was
// interrupted (a "<movie>.writing" marker that no live writer holds), turns
// each into a complete plain QuickTime movie in place and returns them with
// their frame counts. Movies with fewer than 2 frames are deleted with their
// markers, as are markers whose movie is gone. A movie that cannot be read or
// rewritten is left in place with its marker, and logged.
std::vector<RecoveredMovie> recoverInterruptedMovies(const std::filesystem::path& folder);

}  // namespace tempello::media
