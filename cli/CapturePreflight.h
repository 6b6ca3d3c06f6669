#pragma once

#include "cli/CaptureOptions.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace tempello::photos {
class PhotoLibrary;
}

namespace tempello::cli {

// The encoder level the capture's movie is written at: the one asked for, or
// the best that keeps up with the capture's pace.
media::EncoderQuality captureQuality(const CaptureOptions& options);
// About the most the finished movie takes: every frame at the estimated size
// of a frame at that level.
std::uint64_t estimatedMovieBytes(const CaptureOptions& options);

// "123 MB".
std::string megabytes(std::uint64_t bytes);

// The disk space a capture needs at most: its movie's frames at the quality
// they are encoded at, twice over, since the finished movie is rewritten
// beside itself before the first copy goes, and the journal of the frames
// waiting for the encoder.
std::uint64_t neededSpace(const CaptureOptions& options);

// Why a capture cannot start, found before the camera opens: the documents
// folder takes no new file, the video library cannot be opened, or the disk
// cannot hold the planned movie (both figures given). None: it can start.
std::optional<std::string> whyCaptureCannotStart(const CaptureOptions& options, const std::filesystem::path& documents,
                                                 photos::PhotoLibrary& library);

}  // namespace tempello::cli
