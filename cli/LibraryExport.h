#pragma once

#include "cli/LibraryVideos.h"

#include <filesystem>
#include <vector>

namespace tempello::cli {

// `tempello library export`: copies each video's file into `folder` under its
// own name, never replacing a file there ("name (2).MOV", ...), each through a
// temporary file so that a failure (a full disk) leaves no partial one. Prints
// each path written; stops at the first failure with its message on standard
// error. Returns the exit status: 0 all copied, 1 a copy failed.
int exportVideos(const std::vector<const LibraryVideo*>& videos, const std::filesystem::path& folder);

}  // namespace tempello::cli
