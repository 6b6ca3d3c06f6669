// The kernels that stack camera frames (BGRA8) straight into a stack, against
// the two-pass kernels and plain scalar references, in both code paths.
#include "tests/platform/compute/ComputeFixture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace tempello::compute::testing {
namespace {

// Channel c of the output (R, G, B, A) comes from byte kSource[c] of a BGRA pixel.
constexpr int kSource[4] = {2, 1, 0, 3};
constexpr float kUnit = 1.0f / 255.0f;

// A side that is not a multiple of 16, and one whose output is large enough to
// be streamed past the cache: for float stacks and for 8-bit ones.
const std::vector<Size> kFloatSizes = {{37, 19}, kStreamedSize};
const std::vector<Size> kByteSizes = {{37, 19}, {4099, 1031}};

enum class CodePath { processor, portable };

// HVLib loaded with the chosen loops: TEMPELLO_KERNELS_PORTABLE is read when the
// library's kernel table is, so it is set only around the load.
class ComputeCameraStackKernel : public ::testing::TestWithParam<CodePath> {
 protected:
  void SetUp() override {
    const char* kVariable = "TEMPELLO_KERNELS_PORTABLE";
    std::optional<std::string> before;
    if (const char* value = std::getenv(kVariable)) before = value;
    setenv(kVariable, GetParam() == CodePath::portable ? "1" : "0", 1);
    runtime = std::make_unique<StackingRuntime>();
    if (before) {
      setenv(kVariable, before->c_str(), 1);
    } else {
      unsetenv(kVariable);
    }
  }

  Device& device() { return runtime->device(); }
  void run(const std::string& kernel, const std::vector<TexturePtr>& textures, const std::vector<float>& buffers) {
    ASSERT_EQ(runtime->run(kernel, textures, buffers), CommandBufferStatus::completed) << kernel;
  }

  std::unique_ptr<StackingRuntime> runtime;
};

// Textures of the same format and size hold the same bytes.
::testing::AssertionResult sameBytes(const Texture& actual, const Texture& expected) {
  const std::size_t rowBytes = static_cast<std::size_t>(actual.width()) * bytesPerPixel(actual.pixelFormat());
  for (int y = 0; y < actual.height(); ++y) {
    if (std::memcmp(actual.row(y), expected.row(y), rowBytes) == 0) continue;
    std::size_t i = 0;
    while (actual.row(y)[i] == expected.row(y)[i]) ++i;
    return ::testing::AssertionFailure() << "differ at byte " << i << " of row " << y;
  }
  return ::testing::AssertionSuccess();
}

TEST_P(ComputeCameraStackKernel, MeanIsBitForBitTheConvertThenAverageMean) {
  for (const auto [width, height] : kFloatSizes) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    // Both start from garbage: n = 0 must not read it.
    TexturePtr stack = sentinelTexture(device(), PixelFormat::rgba32Float, width, height);
    TexturePtr reference = sentinelTexture(device(), PixelFormat::rgba32Float, width, height);
    TexturePtr converted = device().makeTexture(PixelFormat::rgba32Float, width, height);
    for (int n = 0; n < 4; ++n) {
      TexturePtr frame = randomBgra(device(), width, height, 40 + n);
      TexturePtr output = sentinelTexture(device(), PixelFormat::rgba32Float, width, height);
      TexturePtr referenceOutput = sentinelTexture(device(), PixelFormat::rgba32Float, width, height);
      run("stackFrameAveraging", {stack, frame, output}, {static_cast<float>(n)});
      run("convertToFloat32", {frame, converted}, {});
      run("makeFrameAveraging", {reference, converted, referenceOutput}, {static_cast<float>(n)});
      ASSERT_TRUE(sameBytes(*output, *referenceOutput)) << "frame " << n;
      stack = std::move(output);
      reference = std::move(referenceOutput);
    }
  }
}

TEST_P(ComputeCameraStackKernel, HalfRunningAverageIsTheFormulaRoundedOnceToHalf) {
  constexpr float kWeight = 3;  // capped from the fourth frame on
  for (const auto [width, height] : kFloatSizes) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    TexturePtr stack = sentinelTexture(device(), PixelFormat::rgba16Float, width, height);
    for (int n = 0; n < 5; ++n) {
      TexturePtr frame = randomBgra(device(), width, height, 50 + n);
      TexturePtr output = sentinelTexture(device(), PixelFormat::rgba16Float, width, height);
      run("stackFrameAveraging16", {stack, frame, output}, {static_cast<float>(n), kWeight});
      const float share = 1.0f / std::min(n + 1.0f, kWeight);
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          for (int c = 0; c < 4; ++c) {
            const float f = static_cast<float>(frame->row(y)[4 * x + kSource[c]]) * kUnit;
            const float s = channel(*stack, x, y, c);
            const float expected = n == 0 ? roundedToHalf(f) : roundedToHalf(s + (f - s) * share);
            ASSERT_EQ(channel(*output, x, y, c), expected) << "frame " << n << " at " << x << "," << y;
          }
      stack = std::move(output);
    }
  }
}

TEST_P(ComputeCameraStackKernel, MaxKeepsTheBrightestByteOfEachChannel) {
  for (const auto [width, height] : kByteSizes) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    TexturePtr stack = sentinelTexture(device(), PixelFormat::bgra8Unorm, width, height);
    TexturePtr expected = device().makeTexture(PixelFormat::bgra8Unorm, width, height);
    for (int n = 0; n < 3; ++n) {
      TexturePtr frame = randomBgra(device(), width, height, 60 + n);
      TexturePtr output = sentinelTexture(device(), PixelFormat::bgra8Unorm, width, height);
      run("stackMax8", {stack, frame, output}, {static_cast<float>(n)});
      for (int y = 0; y < height; ++y)
        for (int i = 0; i < 4 * width; ++i)
          expected->row(y)[i] = n == 0 ? frame->row(y)[i] : std::max(stack->row(y)[i], frame->row(y)[i]);
      ASSERT_TRUE(sameBytes(*output, *expected)) << "frame " << n;
      stack = std::move(output);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(CodePaths, ComputeCameraStackKernel,
                         ::testing::Values(CodePath::processor, CodePath::portable),
                         [](const ::testing::TestParamInfo<CodePath>& info) {
                           return info.param == CodePath::portable ? "portable" : "processor";
                         });

// The 16-bit trap: a half stack rounds every step to nearest, so once
// (frame - stack) / weight is below half a half-float step (2^-11 near 1.0) the
// stack stops moving. A stack that has settled on one level (a window running
// for a while), then fed a constant frame three 8-bit levels below, stops
// within weight x 2^-12 of the frame instead of reaching it: a third of a
// level for weight 5, over a level for 20 and 40. The 32-bit stack (the mean
// with n capped at weight - 1) follows the exact running average.
struct DriftCase {
  float weight;
  bool halfHoldsIt;  // within half an 8-bit level of the exact running average
};

class ComputeRunningAverageDrift : public ::testing::TestWithParam<DriftCase> {};

TEST_P(ComputeRunningAverageDrift, AHalfStackStallsShortOfAConstantFrameByUpToWeightTimesHalfAStep) {
  const auto [weight, halfHoldsIt] = GetParam();
  constexpr int kWidth = 33, kHeight = 3, kStart = 250, kTarget = 247;
  StackingRuntime runtime;
  Device& device = runtime.device();
  auto flatFrame = [&](int level) {
    TexturePtr frame = device.makeTexture(PixelFormat::bgra8Unorm, kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) std::memset(frame->row(y), level, 4 * kWidth);
    return frame;
  };
  const TexturePtr start = flatFrame(kStart), target = flatFrame(kTarget);
  TexturePtr half = sentinelTexture(device, PixelFormat::rgba16Float, kWidth, kHeight);
  TexturePtr full = sentinelTexture(device, PixelFormat::rgba32Float, kWidth, kHeight);
  double exact = kStart / 255.0;
  const int frames = 15 * static_cast<int>(weight);
  for (int k = 0; k <= frames; ++k) {
    const TexturePtr& frame = k == 0 ? start : target;
    // From the second frame on, n as in a window long past its weight.
    const float n = k == 0 ? 0 : 1000;
    if (k > 0) exact += (kTarget / 255.0 - exact) / weight;
    TexturePtr halfOut = sentinelTexture(device, PixelFormat::rgba16Float, kWidth, kHeight);
    TexturePtr fullOut = sentinelTexture(device, PixelFormat::rgba32Float, kWidth, kHeight);
    ASSERT_EQ(runtime.run("stackFrameAveraging16", {half, frame, halfOut}, {n, weight}),
              CommandBufferStatus::completed);
    ASSERT_EQ(runtime.run("stackFrameAveraging", {full, frame, fullOut}, {std::min(n, weight - 1)}),
              CommandBufferStatus::completed);
    half = std::move(halfOut);
    full = std::move(fullOut);
  }
  const double halfError = std::abs(channel(*half, 5, 1, 0) - exact) * 255;
  const double fullError = std::abs(channel(*full, 5, 1, 0) - exact) * 255;
  EXPECT_LT(fullError, 0.01) << "levels";
  if (halfHoldsIt) {
    EXPECT_LE(halfError, 0.5) << "levels";
  } else {
    EXPECT_GT(halfError, 1.0) << "levels";
    EXPECT_LE(halfError, weight * 0x1p-12 * 255 + 0.2) << "levels";
  }
}

INSTANTIATE_TEST_SUITE_P(Weights, ComputeRunningAverageDrift,
                         ::testing::Values(DriftCase{5, true}, DriftCase{20, false}, DriftCase{40, false}),
                         [](const ::testing::TestParamInfo<DriftCase>& info) {
                           return "weight" + std::to_string(static_cast<int>(info.param.weight));
                         });

}  // namespace
}  // namespace tempello::compute::testing
