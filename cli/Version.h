#pragma once

#include <string>

namespace tempello::cli {

// The program's name and version, as `tempello --version` prints them: "tempello 0.1.0",
// with the build number after it in builds that have one ("tempello 0.1.0 (7)").
std::string versionLine();

}  // namespace tempello::cli
