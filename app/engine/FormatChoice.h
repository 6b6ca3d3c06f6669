#pragma once

#include "platform/capture/CaptureTypes.h"

#include <optional>
#include <vector>

namespace tempello {

// The format a lens runs for the chosen video format: cine 4K takes the first
// format of exactly 3840 × 2160 in the device's order (none: the device keeps
// its format); full resolution takes the last format of the list, whatever its
// size, since devices list their full-resolution format last.
std::optional<capture::CaptureFormat> formatFor(const std::vector<capture::CaptureFormat>& formats, bool is4k);

}  // namespace tempello
