#include "kernels/HVLib/CameraRows.h"

#include "kernels/HVLib/FloatRows.h"

namespace tempello::kernels {

namespace {

// One body for both versions: inlined into each, so the compiler vectorises it
// for that version's instructions.
__attribute__((always_inline)) inline void meanWithBgraLoop(const float* __restrict stack,
                                                           const std::uint8_t* __restrict bgra,
                                                           float* __restrict out, int pixels, float n) {
  const float share = 1.0f / (n + 1.0f);
  for (int i = 0; i < pixels; ++i) {
    out[4 * i + 0] = (stack[4 * i + 0] * n + static_cast<float>(bgra[4 * i + 2]) * kUnit) * share;
    out[4 * i + 1] = (stack[4 * i + 1] * n + static_cast<float>(bgra[4 * i + 1]) * kUnit) * share;
    out[4 * i + 2] = (stack[4 * i + 2] * n + static_cast<float>(bgra[4 * i + 0]) * kUnit) * share;
    out[4 * i + 3] = (stack[4 * i + 3] * n + static_cast<float>(bgra[4 * i + 3]) * kUnit) * share;
  }
}

__attribute__((always_inline)) inline void maxOfBytesLoop(const std::uint8_t* __restrict stack,
                                                         const std::uint8_t* __restrict bgra,
                                                         std::uint8_t* __restrict out, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = stack[i] > bgra[i] ? stack[i] : bgra[i];
}

void meanWithBgra(const float* stack, const std::uint8_t* bgra, float* out, int pixels, float n) {
  meanWithBgraLoop(stack, bgra, out, pixels, n);
}

void maxOfBytes(const std::uint8_t* stack, const std::uint8_t* bgra, std::uint8_t* out, int bytes) {
  maxOfBytesLoop(stack, bgra, out, bytes);
}

#if defined(__x86_64__) || defined(__i386__)

__attribute__((target("avx2"))) void meanWithBgraAvx2(const float* stack, const std::uint8_t* bgra, float* out,
                                                       int pixels, float n) {
  meanWithBgraLoop(stack, bgra, out, pixels, n);
}

__attribute__((target("avx2"))) void maxOfBytesAvx2(const std::uint8_t* stack, const std::uint8_t* bgra,
                                                     std::uint8_t* out, int bytes) {
  maxOfBytesLoop(stack, bgra, out, bytes);
}

#endif

}  // namespace

const CameraRows kBaselineCameraRows{meanWithBgra, maxOfBytes};
#if defined(__x86_64__) || defined(__i386__)
const CameraRows kAvx2CameraRows{meanWithBgraAvx2, maxOfBytesAvx2};
#endif

}  // namespace tempello::kernels
