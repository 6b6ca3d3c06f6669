#pragma once

#include <string>
#include <vector>

namespace tempello::cli {

// `tempello library list`: the library's videos, newest first. Returns the exit status.
int runLibrary(const std::vector<std::string>& arguments);

}  // namespace tempello::cli
