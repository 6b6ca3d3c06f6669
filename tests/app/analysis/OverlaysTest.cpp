// The viewfinder overlays: the colour-kernel step, focus peaking, highlight
// stripes, and what happens when their kernels cannot be had.
#include "app/analysis/ColorKernelImage.h"
#include "app/analysis/HVFilterManager.h"
#include "kernels/default/ColorKernels.h"
#include "platform/imaging/PixelBuffer.h"
#include "platform/imaging/RenderContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>

namespace tempello::analysis {
namespace {

using imaging::Extent;
using imaging::Image;
using imaging::PixelBuffer;
using Pixel = std::array<std::uint8_t, 4>;  // B, G, R, A

std::filesystem::path binary(const std::string& file) { return std::filesystem::path(TEMPELLO_BIN_DIR) / file; }

Image picture(int width, int height, const std::function<Pixel(int, int)>& pixelAt) {
  auto buffer = PixelBuffer::create(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Pixel p = pixelAt(x, y);
      std::memcpy(buffer->row(y) + x * 4, p.data(), 4);
    }
  }
  return Image::fromPixelBuffer(buffer);
}

Pixel grey(int level) {
  const auto v = static_cast<std::uint8_t>(level);
  return {v, v, v, 255};
}

// The image rendered at its place in a width × height picture.
class Rendered {
 public:
  Rendered(const Image& image, int width, int height) : buffer_(PixelBuffer::create(width, height)) {
    EXPECT_TRUE(imaging::RenderContext().render(image, *buffer_));
  }
  Pixel at(int x, int y) const {
    Pixel p;
    std::memcpy(p.data(), buffer_->row(y) + x * 4, 4);
    return p;
  }

 private:
  std::shared_ptr<PixelBuffer> buffer_;
};

// White where the stripes at 45° from the origin, shifted by 2·phase, are white.
bool whiteStripeAt(int x, int y, int phase) {
  return static_cast<int>(std::floor(((x + y + 1) / std::numbers::sqrt2 - 2.0 * phase) / 20)) % 2 == 0;
}

constexpr Pixel kRed{0, 0, 255, 255};
constexpr Pixel kWhite{255, 255, 255, 255};
constexpr Pixel kBlack{0, 0, 0, 255};

class Overlays : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(manager.prepareFocusPeaking());
    ASSERT_TRUE(manager.prepareHighlightStripes());
  }

  HVFilterManager manager{binary("default.so")};
};

TEST(ColorKernelImage, RunsTheKernelRowByRowOverTheExtentWithTransparentWhereAnInputEnds) {
  std::string error;
  const auto library = compute::Library::load(binary("default.so"), &error);
  ASSERT_NE(library, nullptr) << error;
  const auto kernel = library->makeFunction("focusPeakingOverlay");
  ASSERT_TRUE(kernel);

  // Lines only in the 2 × 3 top-left part; the input 4 × 3, read in place or computed.
  const Image lines = picture(2, 3, [](int x, int y) { return grey(x == y ? 255 : 0); });
  const Image input = picture(4, 3, [](int x, int y) { return Pixel{static_cast<std::uint8_t>(10 * x), static_cast<std::uint8_t>(10 * y), 5, 200}; });
  for (const Image& in : {input, input.cropped({0, 0, 4, 3})}) {
    const Image out = colorKernel(*kernel, {lines, in}, {4.0f}, in.extent());
    ASSERT_EQ(out.extent(), (Extent{0, 0, 4, 3}));
    const Rendered pixels(out, 4, 3);
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 4; ++x) {
        const Pixel expected = x == y && x < 2 ? Pixel{0, 255, 0, 255}  // green, id 4
                                               : Pixel{static_cast<std::uint8_t>(10 * x), static_cast<std::uint8_t>(10 * y), 5, 200};
        EXPECT_EQ(pixels.at(x, y), expected) << x << "," << y;
      }
    }
  }

  // Not a colour kernel, or an input missing: none.
  const auto hvlib = compute::Library::load(binary("HVLib.so"), &error);
  ASSERT_NE(hvlib, nullptr) << error;
  EXPECT_TRUE(colorKernel(*hvlib->makeFunction("makeMax"), {lines, input}, {}, input.extent()).isNull());
  EXPECT_TRUE(colorKernel(*kernel, {lines, Image()}, {}, input.extent()).isNull());
}

TEST_F(Overlays, PeakingColoursASharpEdgeAndLeavesEverythingElseExactly) {
  // Slightly coloured so that an untouched pixel cannot pass for a grey one.
  const auto edge = [](int x, int) { return x < 20 ? Pixel{40, 45, 50, 255} : Pixel{200, 190, 210, 255}; };
  const auto ramp = [](int x, int) { return grey(40 + 4 * x); };  // soft: 4 levels a pixel
  struct Case {
    const char* what;
    std::function<Pixel(int, int)> pixelAt;
    std::function<bool(int)> peaked;
  };
  const Case cases[] = {
      {"sharp vertical edge", edge, [](int x) { return x == 19 || x == 20; }},
      {"soft ramp", ramp, [](int) { return false; }},
  };
  for (const Case& c : cases) {
    const Image frame = picture(40, 30, c.pixelAt);
    const Rendered out(manager.applyFocusPeaking(frame, 1), 40, 30);
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 40; ++x) {
        ASSERT_EQ(out.at(x, y), c.peaked(x) ? kRed : c.pixelAt(x, y)) << c.what << " at " << x << "," << y;
      }
    }
  }
  // The id picks the colour.
  const Rendered yellow(manager.applyFocusPeaking(picture(40, 30, edge), 2), 40, 30);
  EXPECT_EQ(yellow.at(20, 10), (Pixel{0, 255, 255, 255}));
}

TEST_F(Overlays, StripesCoverOnlyTheHighlightsAtFortyFiveDegreesFromTheOrigin) {
  // A bright square on a dark ground.
  const auto inSquare = [](int x, int y) { return x >= 10 && x < 30 && y >= 5 && y < 25; };
  const auto squareAt = [&](int x, int y) { return inSquare(x, y) ? grey(250) : Pixel{30, 35, 40, 255}; };
  for (int phase : {0, 5}) {
    const Image frame = picture(40, 30, squareAt);
    const Rendered out(manager.applyHighlightStripes(frame, phase, {0, 0, 40, 30}), 40, 30);
    int white = 0, black = 0;
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 40; ++x) {
        if (!inSquare(x, y)) {
          ASSERT_EQ(out.at(x, y), squareAt(x, y)) << "dark ground at " << x << "," << y;
          continue;
        }
        const bool isWhite = whiteStripeAt(x, y, phase);
        ASSERT_EQ(out.at(x, y), isWhite ? kWhite : kBlack) << "phase " << phase << " at " << x << "," << y;
        (isWhite ? white : black)++;
      }
    }
    EXPECT_GT(white, 0);
    EXPECT_GT(black, 0);
  }
}

TEST_F(Overlays, StripesStayPutFromFrameToFrameAndOnlyInsideTheRectangle) {
  // Two different, fully bright frames: the same stripes.
  const Rendered first(manager.applyHighlightStripes(picture(40, 30, [](int, int) { return grey(250); }), 0,
                                                     {0, 0, 40, 30}),
                       40, 30);
  const Rendered second(manager.applyHighlightStripes(picture(40, 30, [](int x, int) { return grey(243 + x % 5); }), 0,
                                                      {0, 0, 40, 30}),
                        40, 30);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) ASSERT_EQ(first.at(x, y), second.at(x, y)) << x << "," << y;
  }
  // Outside the rectangle the frame shows through.
  const Rendered left(manager.applyHighlightStripes(picture(40, 30, [](int, int) { return grey(250); }), 0,
                                                    {0, 0, 20, 30}),
                      40, 30);
  for (int y = 0; y < 30; ++y) {
    EXPECT_EQ(left.at(19, y), whiteStripeAt(19, y, 0) ? kWhite : kBlack);
    EXPECT_EQ(left.at(20, y), grey(250));
  }
}

// Peaking first, then stripes over the peaked picture: peaking's red lines are
// a saturated colour, not a highlight, so the stripes leave them red; a white
// area beside them is striped.
TEST_F(Overlays, StripesAreLaidOverThePeakedPicture) {
  const auto edgeAt = [](int x, int) { return x < 20 ? grey(30) : grey(250); };
  const Image frame = picture(40, 30, edgeAt);
  const Image peaked = manager.applyFocusPeaking(frame, 1);
  const Rendered peakedOnly(peaked, 40, 30);
  const Pixel peakingRed = peakedOnly.at(19, 0);
  ASSERT_NE(peakingRed, grey(30));
  const Rendered both(manager.applyHighlightStripes(peaked, 0, frame.extent()), 40, 30);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      Pixel expected = edgeAt(x, y);
      if (x == 19 || x == 20) expected = peakingRed;
      else if (x > 20) expected = whiteStripeAt(x, y, 0) ? kWhite : kBlack;
      ASSERT_EQ(both.at(x, y), expected) << x << "," << y;
    }
  }
}

// The console lines written while `action` runs.
std::string consoleOf(const std::function<void()>& action) {
  ::testing::internal::CaptureStderr();
  action();
  return ::testing::internal::GetCapturedStderr();
}

TEST(HVFilterManager, AMissingLibraryOrKernelSwitchesTheOverlayOffWithOneLine) {
  const std::filesystem::path cases[] = {"/nonexistent/default.so", binary("HVLib.so")};
  for (const auto& library : cases) {
    HVFilterManager manager(library);
    bool prepared = true;
    std::string console = consoleOf([&] { prepared = manager.prepareFocusPeaking(); });
    EXPECT_FALSE(prepared) << library;
    EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 1) << console;
    EXPECT_NE(console.find("focusPeakingOverlay"), std::string::npos) << console;
    console = consoleOf([&] { prepared = manager.prepareFocusPeaking(); });
    EXPECT_FALSE(prepared);
    EXPECT_EQ(console, "") << "the second time answers quietly";

    console = consoleOf([&] { prepared = manager.prepareHighlightStripes(); });
    EXPECT_FALSE(prepared);
    EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 1) << console;

    const Image frame = picture(40, 30, [](int x, int) { return x < 20 ? grey(0) : grey(255); });
    EXPECT_EQ(&manager.applyFocusPeaking(frame, 1).source(), &frame.source());
    EXPECT_EQ(&manager.applyHighlightStripes(frame, 0, frame.extent()).source(), &frame.source());
  }
}

TEST(HVFilterManager, AnOverlayNotYetPreparedHandsTheImageBackAndAPreparedOneAnswersQuietly) {
  HVFilterManager manager(binary("default.so"));
  const Image frame = picture(40, 30, [](int x, int) { return x < 20 ? grey(0) : grey(255); });
  EXPECT_EQ(&manager.applyFocusPeaking(frame, 1).source(), &frame.source());
  bool prepared = false;
  EXPECT_EQ(consoleOf([&] { prepared = manager.prepareFocusPeaking() && manager.prepareFocusPeaking(); }), "");
  EXPECT_TRUE(prepared);
  EXPECT_NE(&manager.applyFocusPeaking(frame, 1).source(), &frame.source());
  // Each overlay is prepared on its own.
  EXPECT_EQ(&manager.applyHighlightStripes(frame, 0, frame.extent()).source(), &frame.source());
}

}  // namespace
}  // namespace tempello::analysis
