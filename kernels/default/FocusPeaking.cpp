#include "kernels/default/ColorKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tempello::kernels {

namespace {

static_assert(kEdgeLevel == 0x80, "an edge is a line pixel with the top bit set in a colour channel");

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
  std::uint32_t color;
  std::memcpy(&color, peakingColor(scalars, scalarCount).data(), 4);
  // Whole pixels as 32-bit words and a select, so that the loop vectorises.
  for (std::int32_t i = 0; i < count; ++i) {
    const std::uint8_t* line = lines + 4 * i;
    const bool edge = (line[0] | line[1] | line[2]) >= kEdgeLevel;  // kEdgeLevel is the top bit
    std::uint32_t pixel;
    std::memcpy(&pixel, input + 4 * i, 4);
    pixel = edge ? color : pixel;
    std::memcpy(output + 4 * i, &pixel, 4);
  }
}

}  // namespace tempello::kernels
