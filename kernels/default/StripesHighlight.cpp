#include "kernels/default/ColorKernels.h"

#include <algorithm>

namespace tempello::kernels {

namespace {

std::uint8_t over(std::uint8_t top, std::uint8_t bottom, unsigned alpha) {
  return static_cast<std::uint8_t>((top * alpha + bottom * (255u - alpha) + 127u) / 255u);
}

}  // namespace

void stripesHighlight(const std::uint8_t* const* inputs, std::int32_t inputCount, const float*, std::int32_t,
                      std::uint8_t* output, std::int32_t count, std::int32_t, std::int32_t) {
  if (inputCount < 2) return;
  const std::uint8_t* stripes = inputs[0];
  const std::uint8_t* input = inputs[1];
  for (std::int32_t i = 0; i < 4 * count; i += 4) {
    const std::uint8_t brightest = std::max({input[i], input[i + 1], input[i + 2]});
    if (brightest >= kHighlightLevel) {
      const unsigned alpha = stripes[i + 3];
      for (int c = 0; c < 3; ++c) output[i + c] = over(stripes[i + c], input[i + c], alpha);
      output[i + 3] = input[i + 3];
    } else {
      for (int c = 0; c < 4; ++c) output[i + c] = input[i + c];
    }
  }
}

}  // namespace tempello::kernels
