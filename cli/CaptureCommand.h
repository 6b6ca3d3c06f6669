#pragma once

#include "app/recording/RecordingOutcome.h"
#include "cli/CaptureOptions.h"

#include <string>

namespace tempello::cli {

// Records the time-lapse headless and stores it. Returns the exit status: 0 when
// the movie is stored, 1 when the capture cannot start (an unusable folder or
// library, too little free space), or its movie could not be written or stored
// (with a message saying where any kept movie is), 2 for a scene that cannot be
// used or a manual value outside the range of the chosen lens and format. With
// --dry-run it prints the plan and records nothing.
int runCapture(const CaptureOptions& options);

// The line that tells the user how the capture ended: what is in the video
// library (and what did not reach the movie), or why nothing could be kept.
std::string outcomeText(const RecordingOutcome& outcome);

}  // namespace tempello::cli
