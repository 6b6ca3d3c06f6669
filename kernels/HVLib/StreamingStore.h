#pragma once

#include "platform/compute/KernelAbi.h"

#include <cstddef>

// Writing outputs far larger than the caches. An ordinary store first reads
// the line it overwrites; a non-temporal store does not, which takes a third
// of the memory traffic off a stacking step. Small outputs, which the next
// kernel will find in the cache, are written as usual.
namespace tempello::kernels {

// Outputs from this size on are streamed: a full-HD stack and up.
inline constexpr std::size_t kStreamingThreshold = std::size_t{16} << 20;

inline bool worthStreaming(const TempelloTextureView& output) {
  return output.bytesPerRow * static_cast<std::size_t>(output.height) >= kStreamingThreshold;
}

// Copies `bytes` from a small block (in the cache) to `target`, bypassing the
// cache where the processor can.
void streamBytes(void* target, const void* block, std::size_t bytes);

// Makes the streamed stores visible to other threads; called once a band is done.
void finishStreaming();

}  // namespace tempello::kernels
