#include "kernels/HVLib/FloatRows.h"
#include "kernels/HVLib/HalfFloat.h"
#include "kernels/HVLib/HalfRows.h"

#include <array>

namespace tempello::kernels {

namespace {

// An 8-bit channel has only 256 values: their halves are looked up.
const std::array<std::uint16_t, 256>& halfOfChannel() {
  static const std::array<std::uint16_t, 256> table = [] {
    std::array<std::uint16_t, 256> halves{};
    for (int v = 0; v < 256; ++v) halves[static_cast<std::size_t>(v)] = floatToHalf(static_cast<float>(v) * kUnit);
    return halves;
  }();
  return table;
}

void fromBgra(const std::uint8_t* bgra, std::uint16_t* rgba, int pixels) {
  const auto& half = halfOfChannel();
  for (int i = 0; i < pixels; ++i) {
    rgba[4 * i + 0] = half[bgra[4 * i + 2]];
    rgba[4 * i + 1] = half[bgra[4 * i + 1]];
    rgba[4 * i + 2] = half[bgra[4 * i + 0]];
    rgba[4 * i + 3] = half[bgra[4 * i + 3]];
  }
}

void runningAverage(const std::uint16_t* stack, const std::uint16_t* frame, std::uint16_t* out, int halves,
                    float share) {
  for (int i = 0; i < halves; ++i) {
    const float s = halfToFloat(stack[i]);
    const float f = halfToFloat(frame[i]);
    out[i] = floatToHalf(s + (f - s) * share);
  }
}

void runningAverageWithBgra(const std::uint16_t* stack, const std::uint8_t* bgra, std::uint16_t* out, int pixels,
                            float share) {
  constexpr int kSource[4] = {2, 1, 0, 3};  // R, G, B, A from B, G, R, A
  for (int i = 0; i < pixels; ++i)
    for (int c = 0; c < 4; ++c) {
      const float s = halfToFloat(stack[4 * i + c]);
      const float f = static_cast<float>(bgra[4 * i + kSource[c]]) * kUnit;
      out[4 * i + c] = floatToHalf(s + (f - s) * share);
    }
}

}  // namespace

const HalfRows kPortableHalfRows{fromBgra, runningAverage, runningAverageWithBgra};

}  // namespace tempello::kernels
