#pragma once

#include <cstdint>
#include <filesystem>

namespace tempello::media {

// Copies the video track of `source` (a fragmented QuickTime file, possibly
// cut short by a crash) without re-encoding into a plain QuickTime file at
// `destination` with the index at the front, keeping the movie's metadata
// (its creation_time among them). A last sample the source holds only in part
// is left out. `destination` is created new: an existing name, also a symbolic
// link, is not written through. Returns the number of frames copied. Throws
// MediaError: MovieUnreadable when `source` cannot be read as a movie.
std::int64_t copyToPlainMovie(const std::filesystem::path& source, const std::filesystem::path& destination);

// Turns the fragmented movie at `movie` into a plain one in place: written
// beside it ("<movie>.plain") and moved over it in one step. Returns the frame
// count. If the plain copy cannot be written (disk full), the fragmented file
// stays as it is (it plays) and the failure is rethrown. A symbolic link found
// at "<movie>.plain" is refused (MediaError, and a console line) and left
// alone; a plain file there is the remains of an interrupted copy and is
// replaced. The caller holds the movie's ProgressMarker.
std::int64_t makePlainInPlace(const std::filesystem::path& movie);

}  // namespace tempello::media
