// HVLib: the compute kernels of frame stacking. Texture 0 (and 1) are inputs,
// the last bound texture is the output; buffer 0 is n, the number of frames
// already in the stack, buffer 1 the weight of the 16-bit running average.
//
// Two families: the stack* kernels take the camera frame (BGRA8) as it is and
// convert it on the way, reading the frame once and the stack once; the older
// pairs (convertToFloat* then make*) write a float copy of the frame first and
// stack that. Both give the same results.
#include "kernels/HVLib/CodePath.h"
#include "kernels/HVLib/FloatRows.h"
#include "kernels/HVLib/KernelArguments.h"
#include "kernels/HVLib/StreamingStore.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>

namespace tempello::kernels {

namespace {

using Arguments = TempelloComputeArguments;

constexpr int kBlockPixels = 256;

// Writes columns [x0, x1) of rows [y0, y1) of the output:
// produce(y, x, count, out) makes `count` pixels starting at (x, y) into out.
// Large outputs are made a block at a time in the cache and streamed out.
template <typename Channel, typename Produce>
void writeOutput(const TempelloTextureView& output, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                 std::int32_t y1, Produce produce) {
  if (!worthStreaming(output)) {
    for (std::int32_t y = y0; y < y1; ++y) produce(y, x0, x1 - x0, channelsAt<Channel>(output, x0, y));
    return;
  }
  alignas(64) Channel block[4 * kBlockPixels];
  for (std::int32_t y = y0; y < y1; ++y)
    for (std::int32_t x = x0; x < x1; x += kBlockPixels) {
      const int count = std::min(kBlockPixels, x1 - x);
      produce(y, x, count, block);
      streamBytes(channelsAt<Channel>(output, x, y), block, static_cast<std::size_t>(count) * 4 * sizeof(Channel));
    }
  finishStreaming();
}

// Camera frame (BGRA8) to RGBA32F in 0..1.
void convertToFloat32(const Arguments* arguments, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                      std::int32_t y1) {
  if (!texturesAre(*arguments, {TEMPELLO_BGRA8_UNORM, TEMPELLO_RGBA32_FLOAT})) return;
  const TempelloTextureView* t = arguments->textures;
  writeOutput<float>(t[1], x0, y0, x1, y1, [&](int y, int x, int count, float* out) {
    bgraToFloat32(channelsAt<std::uint8_t>(t[0], x, y), out, count);
  });
}

// Camera frame (BGRA8) to RGBA16F in 0..1.
void convertToFloat16(const Arguments* arguments, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                      std::int32_t y1) {
  if (!texturesAre(*arguments, {TEMPELLO_BGRA8_UNORM, TEMPELLO_RGBA16_FLOAT})) return;
  const TempelloTextureView* t = arguments->textures;
  const HalfRows& rows = halfRows();
  writeOutput<std::uint16_t>(t[1], x0, y0, x1, y1, [&](int y, int x, int count, std::uint16_t* out) {
    rows.fromBgra(channelsAt<std::uint8_t>(t[0], x, y), out, count);
  });
}

// The exact mean of a window: (stack * n + frame) / (n + 1), where the stack
// holds the mean of n frames.
void makeFrameAveraging(const Arguments* arguments, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                        std::int32_t y1) {
  if (!texturesAre(*arguments, {TEMPELLO_RGBA32_FLOAT, TEMPELLO_RGBA32_FLOAT, TEMPELLO_RGBA32_FLOAT})) return;
  const TempelloTextureView* t = arguments->textures;
  const float n = floatArgument(*arguments, 0, 0.0f);
  writeOutput<float>(t[2], x0, y0, x1, y1, [&](int y, int x, int count, float* out) {
    meanOfStackAndFrame(channelsAt<float>(t[0], x, y), channelsAt<float>(t[1], x, y), out, 4 * count, n);
  });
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
  const HalfRows& rows = halfRows();
  writeOutput<std::uint16_t>(t[2], x0, y0, x1, y1, [&](int y, int x, int count, std::uint16_t* out) {
    const std::uint16_t* frame = channelsAt<std::uint16_t>(t[1], x, y);
    // The frame replaces the stack: the first frame, or weight 1.
    if (!(frames > 1.0f)) {
      std::memcpy(out, frame, static_cast<std::size_t>(count) * 4 * sizeof(std::uint16_t));
      return;
    }
    rows.runningAverage(channelsAt<std::uint16_t>(t[0], x, y), frame, out, 4 * count, 1.0f / frames);
  });
}

// Per-channel maximum of stack and frame.
void makeMax(const Arguments* arguments, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
  if (!texturesAre(*arguments, {TEMPELLO_RGBA32_FLOAT, TEMPELLO_RGBA32_FLOAT, TEMPELLO_RGBA32_FLOAT})) return;
  const TempelloTextureView* t = arguments->textures;
  writeOutput<float>(t[2], x0, y0, x1, y1, [&](int y, int x, int count, float* out) {
    maxOfStackAndFrame(channelsAt<float>(t[0], x, y), channelsAt<float>(t[1], x, y), out, 4 * count);
  });
}

// The stack* kernels: the stack (texture 0), the camera frame (texture 1,
// BGRA8) and the output (texture 2) in the stack's format; n = 0 starts a
// stack from the frame alone, whatever texture 0 holds.
bool stackingFromCamera(const Arguments& arguments, TempelloPixelFormat stackFormat) {
  return texturesAre(arguments, {stackFormat, TEMPELLO_BGRA8_UNORM, stackFormat});
}

// makeFrameAveraging over convertToFloat32, in one pass and to the same bits.
void stackFrameAveraging(const Arguments* arguments, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                         std::int32_t y1) {
  if (!stackingFromCamera(*arguments, TEMPELLO_RGBA32_FLOAT)) return;
  const TempelloTextureView* t = arguments->textures;
  const float n = floatArgument(*arguments, 0, 0.0f);
  const CameraRows& rows = cameraRows();
  writeOutput<float>(t[2], x0, y0, x1, y1, [&](int y, int x, int count, float* out) {
    const std::uint8_t* frame = channelsAt<std::uint8_t>(t[1], x, y);
    if (n <= 0.0f) {
      bgraToFloat32(frame, out, count);
    } else {
      rows.meanWithBgra(channelsAt<float>(t[0], x, y), frame, out, count, n);
    }
  });
}

// makeFrameAveraging16's running average of at most `weight` frames, with the
// frame taken from its bytes (not first rounded to half), in one pass. A half
// stack rounds every step to nearest: once (frame - stack) / weight is below
// half a half-float step the stack stops moving, short of the frame by up to
// weight x 2^-12 near 1.0 (callers pick half only for weights where that is
// below half an 8-bit level).
void stackFrameAveraging16(const Arguments* arguments, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                           std::int32_t y1) {
  if (!stackingFromCamera(*arguments, TEMPELLO_RGBA16_FLOAT)) return;
  const TempelloTextureView* t = arguments->textures;
  const float n = floatArgument(*arguments, 0, 0.0f);
  const float weight = floatArgument(*arguments, 1, std::numeric_limits<float>::infinity());
  const float frames = std::min(n + 1.0f, weight);
  const HalfRows& rows = halfRows();
  writeOutput<std::uint16_t>(t[2], x0, y0, x1, y1, [&](int y, int x, int count, std::uint16_t* out) {
    const std::uint8_t* frame = channelsAt<std::uint8_t>(t[1], x, y);
    // The frame replaces the stack: the first frame, or weight 1.
    if (!(frames > 1.0f)) {
      rows.fromBgra(frame, out, count);
    } else {
      rows.runningAverageWithBgra(channelsAt<std::uint16_t>(t[0], x, y), frame, out, count, 1.0f / frames);
    }
  });
}

// Per-channel maximum in the camera's own bytes. x / 255 rises with x, so the
// maximum of the converted channels is the conversion of the byte maximum:
// an 8-bit stack is exact.
void stackMax8(const Arguments* arguments, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
  if (!stackingFromCamera(*arguments, TEMPELLO_BGRA8_UNORM)) return;
  const TempelloTextureView* t = arguments->textures;
  const bool first = floatArgument(*arguments, 0, 0.0f) <= 0.0f;
  const CameraRows& rows = cameraRows();
  writeOutput<std::uint8_t>(t[2], x0, y0, x1, y1, [&](int y, int x, int count, std::uint8_t* out) {
    const std::uint8_t* frame = channelsAt<std::uint8_t>(t[1], x, y);
    if (first) {
      std::memcpy(out, frame, static_cast<std::size_t>(count) * 4);
    } else {
      rows.maxOfBytes(channelsAt<std::uint8_t>(t[0], x, y), frame, out, 4 * count);
    }
  });
}

template <TempelloComputeKernel kernel>
constexpr TempelloKernelEntry compute(const char* name) {
  return {name, TEMPELLO_COMPUTE_KERNEL, reinterpret_cast<void (*)(void)>(kernel)};
}

const TempelloKernelEntry kEntries[] = {
    compute<convertToFloat32>("convertToFloat32"), compute<convertToFloat16>("convertToFloat16"),
    compute<makeFrameAveraging>("makeFrameAveraging"), compute<makeFrameAveraging16>("makeFrameAveraging16"),
    compute<makeMax>("makeMax"), compute<stackFrameAveraging>("stackFrameAveraging"),
    compute<stackFrameAveraging16>("stackFrameAveraging16"), compute<stackMax8>("stackMax8"),
};

const TempelloKernelTable kTable{TEMPELLO_KERNEL_ABI_VERSION, static_cast<std::int32_t>(std::size(kEntries)),
                                 kEntries};

}  // namespace

}  // namespace tempello::kernels

extern "C" __attribute__((visibility("default"))) const TempelloKernelTable* tempello_kernel_table(void) {
  tempello::kernels::chooseCodePath();
  return &tempello::kernels::kTable;
}
