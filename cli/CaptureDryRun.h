#pragma once

#include "cli/CaptureOptions.h"
#include "cli/ManualFlags.h"
#include "platform/capture/CaptureTypes.h"

#include <string>

namespace tempello::cli {

// What `tempello capture --dry-run` prints: the plan (frames, interval, long
// exposure and effect, format, lens, self-timer, manual camera values), its
// CAPTURE and OUTPUT durations as the setup panel shows them, and about how
// large its movie gets. `cameraFormat` is the format the lens runs for it.
std::string dryRunText(const CaptureOptions& options, const capture::CaptureFormat& cameraFormat,
                       const ManualStepPlan& manual);

}  // namespace tempello::cli
