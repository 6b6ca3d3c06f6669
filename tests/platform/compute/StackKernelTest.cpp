// The stacking kernels against plain scalar references.
#include "tests/platform/compute/ComputeFixture.h"

#include <algorithm>
#include <utility>

namespace tempello::compute::testing {
namespace {

// Runs the stacking kernels on known textures and works out each channel again in scalar code from
// the same inputs. A step takes the stack, a frame and a separate output, and in a sequence that
// output becomes the next stack. Outputs start as NaN, so a position the kernel leaves out fails
// its comparison. The averaging kernels also get the number of frames already in the stack, which
// must be 0 for the first frame, and the 16-bit one a weight after it.
class ComputeStackKernel : public ::testing::TestWithParam<Size> {
 protected:
  // Stack and frame are given different seeds, so that a kernel reading one in place of the other
  // is noticed.
  TexturePtr random(PixelFormat format, std::uint32_t seed) {
    return randomTexture(runtime.device(), format, GetParam().width, GetParam().height, seed);
  }
  TexturePtr sentinel(PixelFormat format) {
    return sentinelTexture(runtime.device(), format, GetParam().width, GetParam().height);
  }
  // Calls check(x, y, c) for every channel of every pixel.
  template <typename Check>
  void forEachChannel(Check check) {
    for (int y = 0; y < GetParam().height; ++y)
      for (int x = 0; x < GetParam().width; ++x)
        for (int c = 0; c < 4; ++c) check(x, y, c);
  }

  // GoogleTest builds a new fixture for every test and size, so no queue or library is carried
  // over from one to the next.
  StackingRuntime runtime;
};

TEST_P(ComputeStackKernel, AveragingAWindowGivesItsArithmeticMean) {
  constexpr int kFrames = 6;
  std::vector<TexturePtr> frames;
  for (int i = 0; i < kFrames; ++i) frames.push_back(random(PixelFormat::rgba32Float, 100 + i));
  // The first frame must replace the stack whatever it holds, NaN included.
  TexturePtr stack = sentinel(PixelFormat::rgba32Float);
  for (int n = 0; n < kFrames; ++n) {
    TexturePtr output = sentinel(PixelFormat::rgba32Float);
    // n counts the frames already in the stack, not this one, so the new frame gets a share of 1 /
    // (n + 1): all of it at n = 0 and a sixth at n = 5.
    ASSERT_EQ(runtime.run("makeFrameAveraging", {stack, frames[n], output}, {static_cast<float>(n)}),
              CommandBufferStatus::completed);
    stack = std::move(output);
  }
  forEachChannel([&](int x, int y, int c) {
    // Summed in double, so the reference adds next to nothing to the rounding error that the
    // tolerance of 1e-6 is meant for.
    double sum = 0;
    for (const TexturePtr& frame : frames) sum += channel(*frame, x, y, c);
    ASSERT_NEAR(channel(*stack, x, y, c), sum / kFrames, 1e-6) << x << "," << y << " channel " << c;
  });
}

TEST_P(ComputeStackKernel, MaxIsThePerChannelMaximum) {
  TexturePtr stack = random(PixelFormat::rgba32Float, 1);
  TexturePtr frame = random(PixelFormat::rgba32Float, 2);
  TexturePtr output = sentinel(PixelFormat::rgba32Float);
  ASSERT_EQ(runtime.run("makeMax", {stack, frame, output}), CommandBufferStatus::completed);
  forEachChannel([&](int x, int y, int c) {
    // A maximum is one of its inputs unchanged, so the comparison is exact.
    ASSERT_EQ(channel(*output, x, y, c), std::max(channel(*stack, x, y, c), channel(*frame, x, y, c)));
  });
}

TEST_P(ComputeStackKernel, MaxOverFallingValuesKeepsTheFirstFrame) {
  const auto [width, height] = GetParam();
  TexturePtr first = random(PixelFormat::rgba32Float, 3);
  // Both pointers share one texture for the first round. The kernel only reads it, and later
  // rounds point `stack` elsewhere, so `first` still holds the reference at the end.
  TexturePtr stack = first;
  for (int k = 1; k <= 4; ++k) {
    TexturePtr darker = runtime.device().makeTexture(PixelFormat::rgba32Float, width, height);
    // The factors are 0.8, 0.6, 0.4 and 0.2, and the values lie in 0..1, so no later frame is
    // brighter than the first.
    forEachChannel([&](int x, int y, int c) { setChannel(*darker, x, y, c, channel(*first, x, y, c) * (1.0f - 0.2f * k)); });
    TexturePtr output = sentinel(PixelFormat::rgba32Float);
    ASSERT_EQ(runtime.run("makeMax", {stack, darker, output}), CommandBufferStatus::completed);
    stack = std::move(output);
  }
  forEachChannel([&](int x, int y, int c) { ASSERT_EQ(channel(*stack, x, y, c), channel(*first, x, y, c)); });
}

TEST_P(ComputeStackKernel, RunningAverageOfWeightOneIsTheNewFrame) {
  TexturePtr stack = random(PixelFormat::rgba16Float, 4);
  TexturePtr frame = random(PixelFormat::rgba16Float, 5);
  TexturePtr output = sentinel(PixelFormat::rgba16Float);
  // Ten frames are in the stack already, but the weight of 1 caps the count: the share is 1 /
  // min(11, 1) = 1.
  ASSERT_EQ(runtime.run("makeFrameAveraging16", {stack, frame, output}, {10.0f, 1.0f}), CommandBufferStatus::completed);
  forEachChannel([&](int x, int y, int c) { ASSERT_EQ(channel(*output, x, y, c), channel(*frame, x, y, c)); });
}

INSTANTIATE_TEST_SUITE_P(Sizes, ComputeStackKernel, ::testing::ValuesIn(kOddSizes), sizeName);

// One step of each stacking kernel on an output large enough to be streamed.
struct StreamedCase {
  const char* kernel;
  PixelFormat format;
  std::vector<float> buffers;
  // A plain function pointer, so the lambdas cannot capture anything; the numbers in `buffers` are
  // written out again in the formulas and both must be changed together.
  float (*expected)(float stack, float frame);
  // With 0 the result has to equal the reference exactly.
  float tolerance;
};

TEST(ComputeStreamedStack, LargeOutputsMatchTheScalarReference) {
  // A count of 3 weighs the stack three to one. For the 16-bit kernel, {9, 5} gives a share of 1 /
  // min(10, 5) = 1/5, and {0, 5} gives 1 / min(1, 5) = 1, so the frame replaces the stack.
  const std::vector<StreamedCase> cases = {
      {"makeFrameAveraging", PixelFormat::rgba32Float, {3}, [](float s, float f) { return (s * 3 + f) / 4; }, 1e-6f},
      {"makeMax", PixelFormat::rgba32Float, {}, [](float s, float f) { return std::max(s, f); }, 0},
      {"makeFrameAveraging16", PixelFormat::rgba16Float, {9, 5},
       [](float s, float f) { return roundedToHalf(s + (f - s) * (1.0f / 5)); }, 0},
      {"makeFrameAveraging16", PixelFormat::rgba16Float, {0, 5}, [](float, float f) { return f; }, 0},
  };
  StackingRuntime runtime;
  const auto [width, height] = kStreamedSize;
  for (const StreamedCase& c : cases) {
    TexturePtr stack = randomTexture(runtime.device(), c.format, width, height, 21);
    TexturePtr frame = randomTexture(runtime.device(), c.format, width, height, 22);
    TexturePtr output = sentinelTexture(runtime.device(), c.format, width, height);
    ASSERT_EQ(runtime.run(c.kernel, {stack, frame, output}, c.buffers), CommandBufferStatus::completed);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        for (int ch = 0; ch < 4; ++ch)
          ASSERT_NEAR(channel(*output, x, y, ch), c.expected(channel(*stack, x, y, ch), channel(*frame, x, y, ch)),
                      c.tolerance)
              << c.kernel << " at " << x << "," << y;
  }
}

// How the 16-bit running average follows a step from black to white: each
// frame matches the formula rounded to half, the halfway point comes when
// 1 - (1 - 1/weight)^k first reaches 0.5, and after ten times the weight it has
// settled within the few 1/255 that rounding to half lets it stop short.
struct StepCase {
  float weight;
  // For a weight of 5, 1 - 0.8^3 is 0.488 and 1 - 0.8^4 is 0.590, so the fourth frame is the first
  // past the middle.
  int framesToHalfway;
};

class ComputeRunningAverageStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(ComputeRunningAverageStep, FollowsAStepChangeAtTheRateOfItsWeight) {
  const auto [weight, framesToHalfway] = GetParam();
  StackingRuntime runtime;
  // More black frames than the largest weight, 40, so that the share has come down to 1/weight
  // before the first white frame.
  constexpr int kWidth = 17, kHeight = 5, kSettledFrames = 50;
  Device& device = runtime.device();
  TexturePtr stack = sentinelTexture(device, PixelFormat::rgba16Float, kWidth, kHeight);
  TexturePtr black = filledTexture(device, PixelFormat::rgba16Float, kWidth, kHeight, 0.0f);
  TexturePtr white = filledTexture(device, PixelFormat::rgba16Float, kWidth, kHeight, 1.0f);
  float n = 0;
  auto step = [&](const TexturePtr& frame) {
    TexturePtr output = sentinelTexture(device, PixelFormat::rgba16Float, kWidth, kHeight);
    ASSERT_EQ(runtime.run("makeFrameAveraging16", {stack, frame, output}, {n, weight}), CommandBufferStatus::completed);
    stack = std::move(output);
    // Raised only after the run, because the kernel needs the count without the current frame.
    n += 1;
  };
  // The first of these has n = 0 and so replaces the NaN of the new stack.
  for (int i = 0; i < kSettledFrames; ++i) step(black);

  float expected = 0.0f;
  int reachedHalfway = 0;
  for (int k = 1; k <= 10 * static_cast<int>(weight); ++k) {
    // Must be read before step() raises n, so that it is the share the kernel uses for this frame.
    const float share = 1.0f / std::min(n + 1.0f, weight);
    // Rounded after every frame and carried on from the rounded value, since the stack texture
    // keeps only halves between steps. A single rounding at the end would drift away from it.
    expected = roundedToHalf(expected + (1.0f - expected) * share);
    step(white);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        for (int c = 0; c < 4; ++c) ASSERT_EQ(channel(*stack, x, y, c), expected) << "frame " << k;
    // 0 means not reached yet, so only the first such frame is kept.
    if (reachedHalfway == 0 && expected >= 0.5f) reachedHalfway = k;
  }
  EXPECT_EQ(reachedHalfway, framesToHalfway);
  // Just below 1 halves lie 2^-11 apart, so a step smaller than 2^-12 is rounded away. At a weight
  // of 40 that happens within 40 / 4096, about 0.0098, of white, which is inside 3/255, about
  // 0.0118.
  EXPECT_NEAR(expected, 1.0f, 3.0f / 255.0f);
}

TEST_P(ComputeRunningAverageStep, AConstantPictureStaysPutForAThousandFrames) {
  const float weight = GetParam().weight;
  StackingRuntime runtime;
  constexpr int kWidth = 33, kHeight = 31;
  TexturePtr picture = randomTexture(runtime.device(), PixelFormat::rgba16Float, kWidth, kHeight, 11);
  TexturePtr stack = sentinelTexture(runtime.device(), PixelFormat::rgba16Float, kWidth, kHeight);
  TexturePtr spare = sentinelTexture(runtime.device(), PixelFormat::rgba16Float, kWidth, kHeight);
  // The first round copies the picture over the sentinel. From then on stack and frame agree, and
  // rounding must not add up to a visible drift over the rounds that follow.
  for (int n = 0; n < 1000; ++n) {
    ASSERT_EQ(runtime.run("makeFrameAveraging16", {stack, picture, spare}, {static_cast<float>(n), weight}),
              CommandBufferStatus::completed);
    // Two textures take turns: the output just written becomes the stack, and the old stack is
    // overwritten in the next round.
    std::swap(stack, spare);
  }
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      for (int c = 0; c < 4; ++c)
        ASSERT_NEAR(channel(*stack, x, y, c), channel(*picture, x, y, c), 1.0f / 255.0f) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Weights, ComputeRunningAverageStep,
                         ::testing::Values(StepCase{1, 1}, StepCase{5, 4}, StepCase{20, 14}, StepCase{40, 28}),
                         [](const ::testing::TestParamInfo<StepCase>& info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so the weight is written as a whole number: weight40, without
                           // a decimal point.
                           return "weight" + std::to_string(static_cast<int>(info.param.weight));
                         });

}  // namespace
}  // namespace tempello::compute::testing
