#include "kernels/default/ColorKernels.h"

#include <algorithm>

namespace tempello::kernels {

namespace {

// x / 255 for x below 65536 by shifts (exact there), so that the loop vectorises.
std::uint32_t dividedBy255(std::uint32_t x) { return (x + 1 + (x >> 8)) >> 8; }

std::uint8_t over(std::uint32_t top, std::uint32_t bottom, std::uint32_t alpha) {
  return static_cast<std::uint8_t>(dividedBy255(top * alpha + bottom * (255u - alpha) + 127u));
}

}  // namespace

void stripesHighlight(const std::uint8_t* const* inputs, std::int32_t inputCount, const float*, std::int32_t,
                      std::uint8_t* output, std::int32_t count, std::int32_t, std::int32_t) {
  if (inputCount < 2) return;
  const std::uint8_t* stripes = inputs[0];
  const std::uint8_t* input = inputs[1];
  // Every pixel blended, then a select: no branch for the vectoriser to trip on.
  for (std::int32_t i = 0; i < 4 * count; i += 4) {
    const std::uint8_t brightest = std::max(std::max(input[i], input[i + 1]), input[i + 2]);
    const bool highlight = brightest >= kHighlightLevel;
    const std::uint32_t alpha = stripes[i + 3];
    for (int c = 0; c < 3; ++c) {
      const std::uint8_t blended = over(stripes[i + c], input[i + c], alpha);
      output[i + c] = highlight ? blended : input[i + c];
    }
    output[i + 3] = input[i + 3];
  }
}

}  // namespace tempello::kernels
