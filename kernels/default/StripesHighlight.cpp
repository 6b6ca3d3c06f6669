#include "kernels/default/ColorKernels.h"

#include <cstring>

namespace tempello::kernels {

namespace {

// (top · alpha + bottom · (255 - alpha) + 127) / 255 in 16-bit lanes: the sum
// stays below 65408, where (x + 1 + x / 256) / 256 equals x / 255.
std::uint8_t over(std::uint16_t top, std::uint16_t bottom, std::uint16_t alpha) {
  const auto x = static_cast<std::uint16_t>(top * alpha + bottom * (255 - alpha) + 127);
  return static_cast<std::uint8_t>(static_cast<std::uint16_t>(x + 1 + (x >> 8)) >> 8);
}

}  // namespace

void stripesHighlight(const std::uint8_t* const* inputs, std::int32_t inputCount, const float*, std::int32_t,
                      std::uint8_t* output, std::int32_t count, std::int32_t, std::int32_t) {
  if (inputCount < 2) return;
  const std::uint8_t* stripes = inputs[0];
  const std::uint8_t* input = inputs[1];
  // Highlights come in runs, so the branch is well predicted; the rest is a
  // word copy. (Blending every pixel and selecting vectorises, but into byte
  // stores that cost more than this.)
  for (std::int32_t i = 0; i < 4 * count; i += 4) {
    if (lumaOf(input + i) >= kHighlightLevel) {
      const std::uint16_t alpha = stripes[i + 3];
      for (int c = 0; c < 3; ++c) output[i + c] = over(stripes[i + c], input[i + c], alpha);
      output[i + 3] = input[i + 3];
    } else {
      std::memcpy(output + i, input + i, 4);
    }
  }
}

}  // namespace tempello::kernels
