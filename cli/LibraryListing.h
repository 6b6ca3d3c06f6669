#pragma once

#include "cli/LibraryVideos.h"

#include <string>
#include <vector>

namespace tempello::cli {

// How `tempello library list` prints videos on standard output.

// A video's file as one printable line, or "(file missing)".
std::string fileText(const LibraryVideo& video);

// One line a video: id, date (local time), duration, favourite, file.
void printListing(const std::vector<const LibraryVideo*>& videos);

// One JSON array of {id, created (ISO 8601 local time with its offset from
// UTC: "2026-12-14T22:05:03+01:00"), duration (seconds),
// favourite, file (null when gone)}. A file name is given exactly when it is
// UTF-8, else with the escapes of the listing.
void printListingJson(const std::vector<const LibraryVideo*>& videos);

}  // namespace tempello::cli
