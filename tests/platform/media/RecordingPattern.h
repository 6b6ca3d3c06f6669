#pragma once

#include <cstdint>

namespace tempello::media::testing {

// The frame index of the n-th frame the recording helper appends: every
// fourth index is skipped, so the movie has gaps, also across fragments.
constexpr std::int64_t recordingIndex(std::int64_t n) { return n + n / 3; }

}  // namespace tempello::media::testing
