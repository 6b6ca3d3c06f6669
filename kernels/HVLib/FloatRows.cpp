#include "kernels/HVLib/FloatRows.h"

#include <cstring>

namespace tempello::kernels {

void bgraToFloat32(const std::uint8_t* __restrict bgra, float* __restrict rgba, int pixels) {
  for (int i = 0; i < pixels; ++i) {
    rgba[4 * i + 0] = static_cast<float>(bgra[4 * i + 2]) * kUnit;
    rgba[4 * i + 1] = static_cast<float>(bgra[4 * i + 1]) * kUnit;
    rgba[4 * i + 2] = static_cast<float>(bgra[4 * i + 0]) * kUnit;
    rgba[4 * i + 3] = static_cast<float>(bgra[4 * i + 3]) * kUnit;
  }
}

void meanOfStackAndFrame(const float* __restrict stack, const float* __restrict frame, float* __restrict out,
                         int floats, float n) {
  // The first frame of a window replaces whatever the stack held, even
  // uninitialised memory that may read as NaN.
  if (n <= 0.0f) {
    std::memcpy(out, frame, static_cast<std::size_t>(floats) * sizeof(float));
    return;
  }
  const float share = 1.0f / (n + 1.0f);
  for (int i = 0; i < floats; ++i) out[i] = (stack[i] * n + frame[i]) * share;
}

void maxOfStackAndFrame(const float* __restrict stack, const float* __restrict frame, float* __restrict out,
                        int floats) {
  for (int i = 0; i < floats; ++i) out[i] = stack[i] > frame[i] ? stack[i] : frame[i];
}

}  // namespace tempello::kernels
