#pragma once

#include <map>
#include <string>
#include <vector>

namespace tempello::cli {

// `tempello library list|delete|favourite|export ...`: the video library for
// capture rigs, through the library's own operations. Videos are named by the
// short id that list prints or by the path of their file. Returns the exit
// status: 0 done (or an empty listing); 1 the library cannot be read or
// changed, a copy failed, or the user said no to deleting (the reason on
// standard error); 2 bad arguments, or an id or path that names no video, in
// which case nothing is changed.
int runLibrary(const std::vector<std::string>& arguments);

// Each of its commands (list, delete, favourite, export) and the flags it takes.
std::map<std::string, std::vector<std::string>> libraryCommandFlags();

}  // namespace tempello::cli
