#include "kernels/HVLib/StreamingStore.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>
#endif

namespace tempello::kernels {

#if defined(__x86_64__) || defined(__i386__)

void streamBytes(void* target, const void* block, std::size_t bytes) {
  auto* out = static_cast<std::uint8_t*>(target);
  const auto* in = static_cast<const std::uint8_t*>(block);
  const std::size_t head = std::min(bytes, (16 - reinterpret_cast<std::uintptr_t>(out) % 16) % 16);
  std::memcpy(out, in, head);
  std::size_t i = head;
  for (; i + 16 <= bytes; i += 16)
    _mm_stream_si128(reinterpret_cast<__m128i*>(out + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)));
  std::memcpy(out + i, in + i, bytes - i);
}

void finishStreaming() { _mm_sfence(); }

#else

void streamBytes(void* target, const void* block, std::size_t bytes) { std::memcpy(target, block, bytes); }

void finishStreaming() {}

#endif

}  // namespace tempello::kernels
