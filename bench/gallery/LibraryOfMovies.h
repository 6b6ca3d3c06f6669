#pragma once

#include <filesystem>

namespace tempello::bench {

// Fills the library at `root` (its folder, index, thumbnails and access answer
// below it) with `count` videos, stored through the library's own API as
// copies of a few small real movies; does nothing when it already holds that
// many. Returns false, with the reason on standard error, when it cannot.
bool makeLibraryOfMovies(const std::filesystem::path& root, int count);

}  // namespace tempello::bench
