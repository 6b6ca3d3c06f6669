#pragma once

#include <filesystem>
#include <vector>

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

// Where a packager puts the program's configuration for every user, read only:
// "tempello" below each of the system's configuration folders, in order
// ($XDG_CONFIG_DIRS, /etc/xdg when it is not set). None while TEMPELLO_HOME is
// set, so that nothing outside that folder counts. Folders are not created.
std::vector<std::filesystem::path> systemConfig();

}  // namespace tempello::paths
