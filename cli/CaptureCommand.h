#pragma once

#include "cli/CaptureOptions.h"

namespace tempello::cli {

// Records the time-lapse headless and stores it. Returns the exit status: 0 when
// the movie is stored, 1 when it could not be written or stored (with a message
// saying where any kept movie is), 2 for a scene that cannot be used.
int runCapture(const CaptureOptions& options);

}  // namespace tempello::cli
