#include "kernels/default/ColorKernels.h"

#include <algorithm>
#include <cmath>

namespace tempello::kernels {

namespace {

const std::array<std::uint8_t, 4>& peakingColor(const float* scalars, std::int32_t scalarCount) {
  const float id = scalarCount > 0 ? std::round(scalars[0]) : static_cast<float>(kDefaultPeakingColor);
  const bool known = id >= 0.0f && id < static_cast<float>(kPeakingColors.size());
  return kPeakingColors[static_cast<std::size_t>(known ? static_cast<int>(id) : kDefaultPeakingColor)];
}

}  // namespace

void focusPeakingOverlay(const std::uint8_t* const* inputs, std::int32_t inputCount, const float* scalars,
                         std::int32_t scalarCount, std::uint8_t* output, std::int32_t count, std::int32_t,
                         std::int32_t) {
  if (inputCount < 2) return;
  const std::uint8_t* lines = inputs[0];
  const std::uint8_t* input = inputs[1];
  const std::array<std::uint8_t, 4>& color = peakingColor(scalars, scalarCount);
  for (std::int32_t i = 0; i < 4 * count; i += 4) {
    const bool edge = std::max({lines[i], lines[i + 1], lines[i + 2]}) >= kEdgeLevel;
    const std::uint8_t* source = edge ? color.data() : input + i;
    for (int c = 0; c < 4; ++c) output[i + c] = source[c];
  }
}

}  // namespace tempello::kernels
