#include "platform/media/MovieRecovery.h"

#include "platform/base/Log.h"
#include "platform/media/MediaError.h"
#include "platform/media/PlainMovie.h"
#include "platform/media/ProgressMarker.h"

#include <algorithm>
#include <optional>
#include <system_error>

namespace tempello::media {

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kShortestMovie = 2;

std::vector<fs::path> markersIn(const fs::path& folder) {
  std::vector<fs::path> markers;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    if (entry.is_regular_file(error) && ProgressMarker::movieOf(entry.path())) markers.push_back(entry.path());
  }
  if (error) logLine("Cannot look for interrupted movies in " + folder.string() + ": " + error.message());
  std::sort(markers.begin(), markers.end());
  return markers;
}

// The movie of one abandoned marker, made plain; none if there is nothing to keep.
std::optional<RecoveredMovie> recover(const fs::path& movie, ProgressMarker& marker) {
  std::error_code ignored;
  if (!fs::exists(movie)) {
    marker.remove();
    return std::nullopt;
  }
  std::int64_t frames = 0;
  try {
    frames = makePlainInPlace(movie);
  } catch (const MovieUnreadable& error) {
    // An interrupted file holds at least its empty index once the writer has
    // started; anything else is not ours to delete.
    if (fs::file_size(movie, ignored) == 0) {
      frames = 0;
    } else {
      logLine("Cannot recover " + movie.string() + ", left as it is: " + error.what());
      return std::nullopt;
    }
  } catch (const MediaError& error) {
    logLine("Cannot recover " + movie.string() + ", left as it is: " + error.what());
    return std::nullopt;
  }
  if (frames < kShortestMovie) {
    fs::remove(movie, ignored);
    marker.remove();
    logLine("Removed " + movie.string() + ": an interrupted movie with " + std::to_string(frames) + " frame(s)");
    return std::nullopt;
  }
  marker.remove();
  logLine("Recovered " + movie.string() + " with " + std::to_string(frames) + " frames");
  return RecoveredMovie{movie, frames};
}

}  // namespace

std::vector<RecoveredMovie> recoverInterruptedMovies(const fs::path& folder) {
  std::vector<RecoveredMovie> recovered;
  for (const fs::path& markerFile : markersIn(folder)) {
    std::optional<ProgressMarker> marker = ProgressMarker::claimAbandoned(markerFile);
    if (!marker) continue;  // a live writer's, or already gone
    if (auto movie = recover(*ProgressMarker::movieOf(markerFile), *marker)) recovered.push_back(*movie);
  }
  return recovered;
}

}  // namespace tempello::media
