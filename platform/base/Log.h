#pragma once

#include <string_view>

namespace tempello {

// One console line for developers, on standard error. Safe from any thread:
// lines from different threads never interleave.
void logLine(std::string_view line);

// A set-up fault that leaves nothing to work with: the message goes to standard
// error and the program ends.
[[noreturn]] void fatal(std::string_view message);

}  // namespace tempello
