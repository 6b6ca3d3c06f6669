#pragma once

#include <string>
#include <vector>

namespace tempello::cli {

// `tempello library list`: the library's videos, newest first, one line each
// (file names printed with escapes). Returns the exit status: 0 listed (or
// empty), 1 the library cannot be read (the reason on standard error), 2 bad
// arguments.
int runLibrary(const std::vector<std::string>& arguments);

}  // namespace tempello::cli
