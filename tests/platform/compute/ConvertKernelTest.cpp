// The camera-frame conversions against plain scalar references.
#include "tests/platform/compute/ComputeFixture.h"

#include <cmath>

namespace tempello::compute::testing {
namespace {

class ComputeConvertKernel : public ::testing::TestWithParam<Size> {
 protected:
  StackingRuntime runtime;
};

// Channel c of the output (R, G, B, A) comes from byte kSource[c] of a BGRA pixel.
constexpr int kSource[4] = {2, 1, 0, 3};

TEST_P(ComputeConvertKernel, ToFloat32IsTheSamePictureInZeroToOne) {
  const auto [width, height] = GetParam();
  TexturePtr frame = randomBgra(runtime.device(), width, height, 7);
  TexturePtr output = sentinelTexture(runtime.device(), PixelFormat::rgba32Float, width, height);
  ASSERT_EQ(runtime.run("convertToFloat32", {frame, output}), CommandBufferStatus::completed);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 4; ++c) {
        const float expected = static_cast<float>(frame->row(y)[4 * x + kSource[c]]) / 255.0f;
        ASSERT_NEAR(channel(*output, x, y, c), expected, 1.2e-7f) << x << "," << y << " channel " << c;
      }
}

TEST_P(ComputeConvertKernel, ToFloat16IsTheSamePictureRoundedToHalf) {
  const auto [width, height] = GetParam();
  TexturePtr frame = randomBgra(runtime.device(), width, height, 8);
  TexturePtr output = sentinelTexture(runtime.device(), PixelFormat::rgba16Float, width, height);
  ASSERT_EQ(runtime.run("convertToFloat16", {frame, output}), CommandBufferStatus::completed);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 4; ++c) {
        const float exact = static_cast<float>(frame->row(y)[4 * x + kSource[c]]) / 255.0f;
        // Rounding to nearest half is off by at most 2^-11 of the value.
        ASSERT_NEAR(channel(*output, x, y, c), exact, exact * 0x1p-11f + 1e-7f) << x << "," << y << " channel " << c;
      }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ComputeConvertKernel, ::testing::ValuesIn(kOddSizes), sizeName);
INSTANTIATE_TEST_SUITE_P(Streamed, ComputeConvertKernel, ::testing::Values(kStreamedSize), sizeName);

// An output larger than texture 0: positions beyond the frame never run, even
// though the grid, rounded up from the output, covers them.
TEST(ComputeConvertKernelBounds, PositionsBeyondTextureZeroAreNotRun) {
  StackingRuntime runtime;
  TexturePtr frame = randomBgra(runtime.device(), 17, 5, 9);
  TexturePtr output = sentinelTexture(runtime.device(), PixelFormat::rgba32Float, 40, 20);
  ASSERT_EQ(runtime.run("convertToFloat32", {frame, output}), CommandBufferStatus::completed);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) {
      const bool inside = x < 17 && y < 5;
      EXPECT_EQ(std::isnan(channel(*output, x, y, 0)), !inside) << x << "," << y;
    }
}

}  // namespace
}  // namespace tempello::compute::testing
