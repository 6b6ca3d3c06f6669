#pragma once

#include <cstdint>

#include "platform/imaging/PixelBuffer.h"

namespace tempello::analysis::bench {

// The least any pass over a frame costs: every pixel byte read once, summed
// 8 bytes at a time so the adds keep up with memory.
std::uint64_t readOnce(const imaging::PixelBuffer& frame);

}  // namespace tempello::analysis::bench
