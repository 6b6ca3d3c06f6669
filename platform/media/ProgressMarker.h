#pragma once

#include "platform/base/Files.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace tempello::media {

// Says that a movie is being written: an empty file "<movie>.writing" beside
// it, locked (flock) by its writer for as long as the writer lives. The kernel
// drops the lock when the process dies, so a marker nobody holds belongs to an
// interrupted recording, and a movie without a marker is finished.
class ProgressMarker {
 public:
  // Creates and locks the marker of `movie`, replacing a stale one (or a link
  // planted under its name, never written through). Other
  // processes never see it unlocked: it is locked under a private name first.
  // Throws MediaError.
  static ProgressMarker create(const std::filesystem::path& movie);

  // Locks the marker of an interrupted recording; none if a live writer holds
  // it or it is gone.
  static std::optional<ProgressMarker> claimAbandoned(const std::filesystem::path& marker);

  // Removes what a writer killed while creating its marker left in `folder`:
  // the marker's private name ("<movie>.writing.<pid>.new") of a process that
  // is gone, and its movie when that is still empty and unmarked. Logs each.
  static void removeLeftovers(const std::filesystem::path& folder);

  // The markers in `folder` (plain files, never links), sorted by name; logs a
  // folder that cannot be read.
  static std::vector<std::filesystem::path> markersIn(const std::filesystem::path& folder);

  static std::filesystem::path markerOf(const std::filesystem::path& movie);
  // The movie a marker belongs to; none if `file` is not a marker.
  static std::optional<std::filesystem::path> movieOf(const std::filesystem::path& file);

  ProgressMarker(ProgressMarker&&) = default;
  ProgressMarker& operator=(ProgressMarker&&) = default;
  ~ProgressMarker() = default;  // unlocks; the marker stays for recovery

  // The movie is finished: deletes the marker while still holding its lock.
  void remove();

 private:
  ProgressMarker(std::filesystem::path path, files::UniqueFd lock) : path_(std::move(path)), lock_(std::move(lock)) {}

  std::filesystem::path path_;
  files::UniqueFd lock_;
};

}  // namespace tempello::media
