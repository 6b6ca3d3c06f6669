// HVLib: the compute kernels of frame stacking. Texture 0 (and 1) are inputs,
// the last bound texture is the output; buffer 0 is n, the number of frames
// already in the stack, buffer 1 the weight of the 16-bit running average.
#include "kernels/HVLib/CodePath.h"
#include "kernels/HVLib/FloatRows.h"
#include "kernels/HVLib/KernelArguments.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>

namespace tempello::kernels {

namespace {

using Arguments = TempelloComputeArguments;

// Camera frame (BGRA8) to RGBA32F in 0..1.
void convertToFloat32(const Arguments* arguments, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                      std::int32_t y1) {
  if (!texturesAre(*arguments, {TEMPELLO_BGRA8_UNORM, TEMPELLO_RGBA32_FLOAT})) return;
  const TempelloTextureView* t = arguments->textures;
  for (std::int32_t y = y0; y < y1; ++y)
    bgraToFloat32(channelsAt<std::uint8_t>(t[0], x0, y), channelsAt<float>(t[1], x0, y), x1 - x0);
}

// Camera frame (BGRA8) to RGBA16F in 0..1.
void convertToFloat16(const Arguments* arguments, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                      std::int32_t y1) {
  if (!texturesAre(*arguments, {TEMPELLO_BGRA8_UNORM, TEMPELLO_RGBA16_FLOAT})) return;
  const TempelloTextureView* t = arguments->textures;
  const HalfRows& rows = halfRows();
  for (std::int32_t y = y0; y < y1; ++y)
    rows.fromBgra(channelsAt<std::uint8_t>(t[0], x0, y), channelsAt<std::uint16_t>(t[1], x0, y), x1 - x0);
}

// The exact mean of a window: (stack * n + frame) / (n + 1), where the stack
// holds the mean of n frames.
void makeFrameAveraging(const Arguments* arguments, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                        std::int32_t y1) {
  if (!texturesAre(*arguments, {TEMPELLO_RGBA32_FLOAT, TEMPELLO_RGBA32_FLOAT, TEMPELLO_RGBA32_FLOAT})) return;
  const TempelloTextureView* t = arguments->textures;
  const float n = floatArgument(*arguments, 0, 0.0f);
  for (std::int32_t y = y0; y < y1; ++y)
    meanOfStackAndFrame(channelsAt<float>(t[0], x0, y), channelsAt<float>(t[1], x0, y),
                        channelsAt<float>(t[2], x0, y), 4 * (x1 - x0), n);
}

// A running average that remembers at most `weight` frames:
// stack + (frame - stack) / min(n + 1, weight). Computed in float and rounded
// to half once, so a constant picture stays exactly constant. Without a
// weight it is the plain mean of all frames.
void makeFrameAveraging16(const Arguments* arguments, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                          std::int32_t y1) {
  if (!texturesAre(*arguments, {TEMPELLO_RGBA16_FLOAT, TEMPELLO_RGBA16_FLOAT, TEMPELLO_RGBA16_FLOAT})) return;
  const TempelloTextureView* t = arguments->textures;
  const float n = floatArgument(*arguments, 0, 0.0f);
  const float weight = floatArgument(*arguments, 1, std::numeric_limits<float>::infinity());
  const float frames = std::min(n + 1.0f, weight);
  const int halves = 4 * (x1 - x0);
  if (!(frames > 1.0f)) {
    // The frame replaces the stack (first frame, or weight 1).
    for (std::int32_t y = y0; y < y1; ++y)
      std::memcpy(channelsAt<std::uint16_t>(t[2], x0, y), channelsAt<std::uint16_t>(t[1], x0, y),
                  static_cast<std::size_t>(halves) * sizeof(std::uint16_t));
    return;
  }
  const HalfRows& rows = halfRows();
  for (std::int32_t y = y0; y < y1; ++y)
    rows.runningAverage(channelsAt<std::uint16_t>(t[0], x0, y), channelsAt<std::uint16_t>(t[1], x0, y),
                        channelsAt<std::uint16_t>(t[2], x0, y), halves, 1.0f / frames);
}

// Per-channel maximum of stack and frame.
void makeMax(const Arguments* arguments, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
  if (!texturesAre(*arguments, {TEMPELLO_RGBA32_FLOAT, TEMPELLO_RGBA32_FLOAT, TEMPELLO_RGBA32_FLOAT})) return;
  const TempelloTextureView* t = arguments->textures;
  for (std::int32_t y = y0; y < y1; ++y)
    maxOfStackAndFrame(channelsAt<float>(t[0], x0, y), channelsAt<float>(t[1], x0, y), channelsAt<float>(t[2], x0, y),
                       4 * (x1 - x0));
}

template <TempelloComputeKernel kernel>
constexpr TempelloKernelEntry compute(const char* name) {
  return {name, TEMPELLO_COMPUTE_KERNEL, reinterpret_cast<void (*)(void)>(kernel)};
}

const TempelloKernelEntry kEntries[] = {
    compute<convertToFloat32>("convertToFloat32"), compute<convertToFloat16>("convertToFloat16"),
    compute<makeFrameAveraging>("makeFrameAveraging"), compute<makeFrameAveraging16>("makeFrameAveraging16"),
    compute<makeMax>("makeMax"),
};

const TempelloKernelTable kTable{TEMPELLO_KERNEL_ABI_VERSION, static_cast<std::int32_t>(std::size(kEntries)),
                                 kEntries};

}  // namespace

}  // namespace tempello::kernels

extern "C" __attribute__((visibility("default"))) const TempelloKernelTable* tempello_kernel_table(void) {
  tempello::kernels::chooseCodePath();
  return &tempello::kernels::kTable;
}
