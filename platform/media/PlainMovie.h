#pragma once

#include <cstdint>
#include <filesystem>

namespace tempello::media {

// Copies the video track of `source` (a fragmented QuickTime file, possibly
// cut short by a crash) without re-encoding into a plain QuickTime file at
// `destination` with the index at the front. A last sample the source holds
// only in part is left out. Returns the number of frames copied. Throws
// MediaError: MovieUnreadable when `source` cannot be read as a movie.
std::int64_t copyToPlainMovie(const std::filesystem::path& source, const std::filesystem::path& destination);

// Turns the fragmented movie at `movie` into a plain one in place: written
// beside it and moved over it in one step. Returns the frame count. If the
// plain copy cannot be written (disk full), the fragmented file stays as it
// is (it plays) and the failure is rethrown.
std::int64_t makePlainInPlace(const std::filesystem::path& movie);

}  // namespace tempello::media
