#pragma once

#include <filesystem>

namespace tempello::paths {

// Every file the program writes lives below one of these folders. When the
// environment variable TEMPELLO_HOME is set they all move below it (tests and
// benchmarks point it at a temporary folder); otherwise they follow XDG.
// Each call creates the folder if it does not exist yet.

// The application's documents folder: movies being written, backup copies.
std::filesystem::path documents();
// The video library: stored movies (below the user's Videos folder).
std::filesystem::path videoLibrary();
// Preferences and persisted permission answers.
std::filesystem::path config();
// Databases and other state the program keeps for itself.
std::filesystem::path data();
// Thumbnails and other files that can be made again.
std::filesystem::path cache();

}  // namespace tempello::paths
