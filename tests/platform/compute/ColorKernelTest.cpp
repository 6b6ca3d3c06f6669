// The colour kernels of the "default" library, loaded by name.
#include "tests/platform/compute/ComputeFixture.h"

#include <array>

namespace tempello::compute::testing {
namespace {

using Pixel = std::array<std::uint8_t, 4>;  // B, G, R, A

class ComputeColorKernel : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    library = Library::load(kernelLibrary("default"), &error);
    ASSERT_NE(library, nullptr) << error;
  }

  // Runs the kernel over one row of pixels; inputs in argument order.
  std::vector<Pixel> apply(const std::string& name, const std::vector<Pixel>& first, const std::vector<Pixel>& second,
                           const std::vector<float>& scalars) {
    const auto function = library->makeFunction(name);
    EXPECT_TRUE(function && function->kind == TEMPELLO_COLOR_KERNEL) << name;
    if (!function) return {};
    const std::uint8_t* inputs[] = {first[0].data(), second[0].data()};
    std::vector<Pixel> output(first.size(), Pixel{0xAB, 0xAB, 0xAB, 0xAB});
    reinterpret_cast<TempelloColorKernel>(function->entry)(inputs, 2, scalars.data(),
                                                           static_cast<std::int32_t>(scalars.size()), output[0].data(),
                                                           static_cast<std::int32_t>(output.size()), 3, 4);
    return output;
  }

  std::shared_ptr<Library> library;
};

constexpr Pixel kWhiteStripe{255, 255, 255, 255};
constexpr Pixel kBlackStripe{0, 0, 0, 255};
constexpr Pixel kHalfBlackStripe{0, 0, 0, 128};

struct StripeCase {
  const char* what;
  Pixel stripe;
  Pixel input;
  Pixel expected;
};

TEST_F(ComputeColorKernel, StripesCoverHighlightsOnly) {
  const std::vector<StripeCase> cases = {
      {"dark pixel", kBlackStripe, {10, 20, 30, 255}, {10, 20, 30, 255}},
      {"just below the highlight level", kBlackStripe, {241, 241, 241, 200}, {241, 241, 241, 200}},
      {"at the highlight level", kBlackStripe, {242, 242, 242, 200}, {0, 0, 0, 200}},
      {"near white, white stripe", kWhiteStripe, {250, 244, 240, 255}, {255, 255, 255, 255}},
      // Saturated colours are not highlights, whatever their brightest channel.
      {"pure blue", kBlackStripe, {255, 0, 0, 255}, {255, 0, 0, 255}},
      {"pure red", kBlackStripe, {0, 0, 255, 255}, {0, 0, 255, 255}},
      {"bright yellow", kBlackStripe, {0, 255, 255, 255}, {0, 255, 255, 255}},
      {"two channels clipped, blue dark", kBlackStripe, {40, 255, 255, 255}, {40, 255, 255, 255}},
      {"half-transparent stripe", kHalfBlackStripe, {250, 250, 250, 255}, {125, 125, 125, 255}},
  };
  std::vector<Pixel> stripes, inputs;
  for (const StripeCase& c : cases) {
    stripes.push_back(c.stripe);
    inputs.push_back(c.input);
  }
  const std::vector<Pixel> output = apply("stripesHighlight", stripes, inputs, {});
  ASSERT_EQ(output.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(output[i], cases[i].expected) << cases[i].what;
}

struct PeakingCase {
  std::vector<float> scalars;
  Pixel color;
};

TEST_F(ComputeColorKernel, EdgesTakeThePeakingColourOfTheId) {
  const std::vector<PeakingCase> cases = {
      {{0}, {255, 255, 255, 255}}, {{1}, {0, 0, 255, 255}},   {{2}, {0, 255, 255, 255}},
      {{3}, {255, 0, 0, 255}},     {{4}, {0, 255, 0, 255}},   {{1.2f}, {0, 0, 255, 255}},
      {{9}, {0, 0, 255, 255}},     {{-1}, {0, 0, 255, 255}},  {{}, {0, 0, 255, 255}},
  };
  const Pixel input{40, 50, 60, 70};
  // A strong edge, a mark just at the level, one just below, and none.
  const std::vector<Pixel> lines = {{255, 255, 255, 255}, {0, 128, 0, 0}, {127, 127, 127, 255}, {0, 0, 0, 0}};
  for (const PeakingCase& c : cases) {
    const std::vector<Pixel> output = apply("focusPeakingOverlay", lines, std::vector<Pixel>(lines.size(), input), c.scalars);
    ASSERT_EQ(output.size(), lines.size());
    EXPECT_EQ(output[0], c.color);
    EXPECT_EQ(output[1], c.color);
    EXPECT_EQ(output[2], input);
    EXPECT_EQ(output[3], input);
  }
}

}  // namespace
}  // namespace tempello::compute::testing
