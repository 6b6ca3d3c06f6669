#pragma once

#include "platform/photos/Outcome.h"

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace tempello::photos {

// One file of the library folder that may be a movie: a plain file, not
// hidden (a copy on its way in is), not a link.
struct FolderFile {
  std::string name;  // the name's bytes as they are on disk
  dev_t device = 0;
  ino_t inode = 0;
};

// The library folder's files that may be movies, sorted by name; fails when the folder cannot be read.
Outcome<std::vector<FolderFile>> listFolder(const std::filesystem::path& folder);

// The name under which `file`, a file of several links, is in the folder
// already: the link a store cut short placed there. None when it is not.
std::optional<std::string> linkInFolder(const std::filesystem::path& folder, const std::filesystem::path& file);

// What brings the index in line with the folder.
struct ReconcilePlan {
  // Files no row names: movies stored without their row (a store cut short, a
  // lost log) or put there by hand. The caller indexes those that are movies.
  std::vector<std::string> toIndex;
  // Further names of a file that a row names, or of one about to be indexed: a
  // store cut short between placing its link and committing its row leaves one.
  std::vector<std::string> extraLinks;
};

// Compares the folder with the file names the rows hold. Rows whose file is
// gone are no concern here: they stay, listed as missing.
ReconcilePlan planReconcile(const std::vector<FolderFile>& files, const std::unordered_set<std::string>& rowNames);

}  // namespace tempello::photos
