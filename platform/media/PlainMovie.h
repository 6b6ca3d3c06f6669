#pragma once

#include "platform/media/HevcEncoder.h"

#include <cstdint>
#include <filesystem>
#include <functional>

namespace tempello::media {

// Frames to add after a movie's own, encoded on the way by `encoder`, whose
// parameter sets must be the movie's (the same size and x265 settings give
// the same). `write` encodes the frames after `lastIndex` (the movie's last
// frame in the encoder's time base, -1 for an empty movie) and hands the
// packets to the sink.
struct MovieTail {
  HevcEncoder& encoder;
  std::function<void(std::int64_t lastIndex, const HevcEncoder::PacketSink& sink)> write;
};

// Copies the video track of `source` (a fragmented QuickTime file, possibly
// cut short by a crash) without re-encoding into a plain QuickTime file at
// `destination` with the index at the front, keeping the movie's metadata
// (its creation_time among them). A last sample the source holds only in part
// is left out. `destination` is created new: an existing name, also a symbolic
// link, is not written through. Returns the number of frames copied. Throws
// MediaError: MovieUnreadable when `source` cannot be read as a movie. With
// a tail, its frames follow the source's; a tail whose encoder's parameter
// sets differ from the movie's is refused (MediaError) before anything is
// written.
std::int64_t copyToPlainMovie(const std::filesystem::path& source, const std::filesystem::path& destination,
                              MovieTail* tail = nullptr);

// Turns the fragmented movie at `movie` into a plain one in place: written
// beside it ("<movie>.plain") and moved over it in one step. Returns the frame
// count. If the plain copy cannot be written (disk full), the fragmented file
// stays as it is (it plays) and the failure is rethrown. A symbolic link found
// at "<movie>.plain" is refused (MediaError, and a console line) and left
// alone; a plain file there is the remains of an interrupted copy and is
// replaced. The caller holds the movie's ProgressMarker. A tail as for
// copyToPlainMovie().
std::int64_t makePlainInPlace(const std::filesystem::path& movie, MovieTail* tail = nullptr);

}  // namespace tempello::media
