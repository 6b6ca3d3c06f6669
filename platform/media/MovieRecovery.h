#pragma once

#include "platform/media/ProgressMarker.h"

#include <QDateTime>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace tempello::media {

struct RecoveredMovie {
  std::filesystem::path file;
  std::int64_t frameCount = 0;
  QDateTime captureDate;  // captureDateOf(file) (MovieDate.h)
  // The movie's marker, held until the movie is safely stored; without
  // markStored() it stays, and the next start recovers the movie again.
  std::shared_ptr<ProgressMarker> marker;

  void markStored() const {
    if (marker) marker->remove();
  }
};

// Looks in `folder` (the documents folder) for movies whose writer was
// interrupted (a "<movie>.writing" marker that no live writer holds) and
// returns them, each a complete plain QuickTime movie, with their frame counts,
// capture dates and claimed markers: a fragmented movie is made plain in place,
// with the frames of its journal ("<movie>.frames", FrameJournal.h) that come
// after its own encoded with the movie's settings and added at their times
// (the journal is deleted once the movie is written; a journal that cannot be
// read, or whose encoding would not match the movie's, is logged and its
// frames left out); one that is
// already complete and plain (its writer finished but was stopped before the
// movie was stored) is returned as it is. Movies with fewer than 2 frames are
// deleted with their markers, as are markers whose movie is gone. A movie that
// cannot be read or rewritten is left in place with its marker, and logged; so
// is a movie, or its "<movie>.plain" copy, that is a symbolic link (never
// written through). What a writer killed while creating its marker left is
// removed first (ProgressMarker::removeLeftovers()).
std::vector<RecoveredMovie> recoverInterruptedMovies(const std::filesystem::path& folder);

}  // namespace tempello::media
