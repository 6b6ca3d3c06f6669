// The recipe steps behind the viewfinder overlays: edge lines, stripes and
// affine transforms.
#include "platform/imaging/Image.h"
#include "platform/imaging/LineOverlay.h"
#include "platform/imaging/PixelBuffer.h"
#include "platform/imaging/Stripes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <vector>

namespace tempello::imaging {
namespace {

// A grey picture whose level at (x, y) is given.
Image grey(int width, int height, const std::function<int(int, int)>& level) {
  auto buffer = PixelBuffer::create(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* pixel = buffer->row(y) + x * 4;
      pixel[0] = pixel[1] = pixel[2] = static_cast<std::uint8_t>(level(x, y));
      pixel[3] = 255;
    }
  }
  return Image::fromPixelBuffer(buffer);
}

// The image's pixels over `area` (which may lie anywhere, negative included).
class Pixels {
 public:
  Pixels(const Image& image, const Extent& area)
      : area_(area), bytes_(static_cast<std::size_t>(area.width) * area.height * 4) {
    image.source().renderArea(area, RowTarget{bytes_.data(), static_cast<std::size_t>(area.width) * 4});
  }
  const std::uint8_t* at(int x, int y) const {
    return bytes_.data() + (static_cast<std::size_t>(y - area_.y) * area_.width + (x - area_.x)) * 4;
  }
  bool operator==(const Pixels& other) const { return bytes_ == other.bytes_; }

 private:
  Extent area_;
  std::vector<std::uint8_t> bytes_;
};

bool isLine(const std::uint8_t* pixel) { return pixel[2] >= 128; }

TEST(LineOverlay, MarksSharpStepsOnBothSidesAndNothingElse) {
  struct Case {
    const char* what;
    std::function<int(int, int)> level;
    std::function<bool(int, int)> line;
  };
  // 40 x 70: the band of rows read at once is smaller, so a horizontal step at
  // row 32 crosses bands.
  const Case cases[] = {
      {"vertical step", [](int x, int) { return x < 20 ? 40 : 200; }, [](int x, int) { return x == 19 || x == 20; }},
      {"horizontal step across bands", [](int, int y) { return y < 32 ? 200 : 40; },
       [](int, int y) { return y == 31 || y == 32; }},
      {"soft ramp", [](int x, int) { return 40 + 4 * x; }, [](int, int) { return false; }},
      {"flat", [](int, int) { return 90; }, [](int, int) { return false; }},
  };
  for (const Case& c : cases) {
    const Image lines = lineOverlay(grey(40, 70, c.level));
    ASSERT_EQ(lines.extent(), (Extent{0, 0, 40, 70})) << c.what;
    const Pixels out(lines, lines.extent());
    for (int y = 0; y < 70; ++y) {
      for (int x = 0; x < 40; ++x) {
        const std::uint8_t* pixel = out.at(x, y);
        ASSERT_EQ(isLine(pixel), c.line(x, y)) << c.what << " at " << x << "," << y;
        if (!c.line(x, y)) {
          ASSERT_EQ(pixel[3], 0) << c.what << ": away from lines, transparent";
        }
      }
    }
  }
}

// Gradient = the step times 1 + 2·sharpness/3 (the sharpened sides), times the
// edge intensity 2: the threshold 0.8 is crossed at a step of 0.375 (96 levels).
TEST(LineOverlay, ThresholdSitsWhereTheParametersPutIt) {
  struct Case {
    int step;
    LineOverlayParameters parameters;
    bool line;
  };
  const Case cases[] = {
      {90, {}, false},
      {100, {}, true},
      {90, {.threshold = 0.7}, true},
      {100, {.edgeIntensity = 1.0}, false},
      {100, {.sharpness = 0.0}, false},  // 100 / 255 · 2 = 0.78: only the sharpening lifts it over
  };
  for (const Case& c : cases) {
    const Image picture = grey(12, 6, [&](int x, int) { return x < 6 ? 40 : 40 + c.step; });
    const Pixels out(lineOverlay(picture, c.parameters), {0, 0, 12, 6});
    EXPECT_EQ(isLine(out.at(5, 3)), c.line) << "step " << c.step << " threshold " << c.parameters.threshold;
    EXPECT_EQ(isLine(out.at(6, 3)), c.line) << "step " << c.step;
  }
}

TEST(LineOverlay, AnyPartRendersAsInTheWhole) {
  const Image lines = lineOverlay(grey(40, 30, [](int x, int y) { return (x / 7 + y / 5) % 2 ? 220 : 20; }));
  const Pixels whole(lines, {0, 0, 40, 30});
  const Extent part{13, 4, 9, 21};
  const Pixels piece(lines, part);
  for (int y = part.y; y < part.y + part.height; ++y) {
    for (int x = part.x; x < part.x + part.width; ++x) ASSERT_EQ(std::memcmp(piece.at(x, y), whole.at(x, y), 4), 0);
  }
  EXPECT_TRUE(lineOverlay(Image()).isNull());
}

TEST(Stripes, AlternateEveryWidthFromTheCentreOverThePlane) {
  const Image pattern = stripes({.centerX = 6});
  EXPECT_EQ(pattern.extent(), kInfiniteExtent);
  const Pixels out(pattern, {-40, -3, 100, 5});
  for (int y = -3; y < 2; ++y) {
    for (int x = -40; x < 60; ++x) {
      const bool first = static_cast<int>(std::floor((x - 6) / 20.0)) % 2 == 0;
      const std::uint8_t expected = first ? 255 : 0;
      ASSERT_EQ(out.at(x, y)[0], expected) << x << "," << y;
      ASSERT_EQ(out.at(x, y)[2], expected) << x << "," << y;
      ASSERT_EQ(out.at(x, y)[3], 255);
    }
  }
  EXPECT_TRUE(stripes({.width = 0}).isNull());
}

// Sharpness 0.75 blends over (1 - 0.75) · 20 = 5 pixels around each edge: 2.5
// pixels either side.
TEST(Stripes, LowerSharpnessBlendsAroundTheEdges) {
  const Pixels out(stripes({.sharpness = 0.75}), {0, 0, 40, 1});
  const std::pair<int, int> expected[] = {{0, 153}, {1, 204}, {2, 255}, {17, 255}, {18, 204}, {19, 153},
                                          {20, 102}, {22, 0},  {39, 102}};
  for (auto [x, level] : expected) EXPECT_EQ(out.at(x, 0)[1], level) << x;
}

// Blue = x, green = y.
Image numbered(int width, int height) {
  auto buffer = PixelBuffer::create(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* pixel = buffer->row(y) + x * 4;
      pixel[0] = static_cast<std::uint8_t>(x), pixel[1] = static_cast<std::uint8_t>(y), pixel[2] = 7, pixel[3] = 255;
    }
  }
  return Image::fromPixelBuffer(buffer);
}

TEST(AffineTransform, QuarterTurnsMovePixelsExactly) {
  const Image source = numbered(4, 2);
  // (x, y) -> (-y, x): the picture stands on its left of the origin.
  const Image turned = source.rotated(std::numbers::pi / 2);
  ASSERT_EQ(turned.extent(), (Extent{-2, 0, 2, 4}));
  const Pixels out(turned, turned.extent());
  for (int y = 0; y < 4; ++y) {
    EXPECT_EQ(out.at(-1, y)[0], y);
    EXPECT_EQ(out.at(-1, y)[1], 0);
    EXPECT_EQ(out.at(-2, y)[0], y);
    EXPECT_EQ(out.at(-2, y)[1], 1);
  }

  Image round = numbered(5, 3);
  for (int i = 0; i < 4; ++i) round = round.rotated(std::numbers::pi / 2);
  ASSERT_EQ(round.extent(), (Extent{0, 0, 5, 3}));
  EXPECT_TRUE(Pixels(round, round.extent()) == Pixels(numbered(5, 3), {0, 0, 5, 3}));
}

TEST(AffineTransform, EighthTurnBoundsTheTurnedPictureAndLeavesTheRestTransparent) {
  const Image turned = Image::fromPixelBuffer(PixelBuffer::create(10, 10)).rotated(std::numbers::pi / 4);
  // Corners (0, 0), (7.07, 7.07), (-7.07, 7.07), (0, 14.14).
  ASSERT_EQ(turned.extent(), (Extent{-8, 0, 16, 15}));
  const Image white = grey(10, 10, [](int, int) { return 255; }).rotated(std::numbers::pi / 4);
  const Pixels out(white, white.extent());
  EXPECT_EQ(out.at(0, 7)[3], 255);   // the middle
  EXPECT_EQ(out.at(-7, 0)[3], 0);    // top-left corner of the box: outside the diamond
  EXPECT_EQ(out.at(7, 14)[3], 0);
  const AffineTransform flat{1, 0, 2, 0, 0, 0};  // squashes the plane onto a line
  EXPECT_TRUE(numbered(3, 3).affineTransformed(flat).isNull());
}

TEST(AffineTransform, TurnedStripesRunDiagonallyAndStayInfinite) {
  const Image diagonal = stripes({}).rotated(std::numbers::pi / 4);
  EXPECT_EQ(diagonal.extent(), kInfiniteExtent);
  const Pixels out(diagonal, {0, 0, 40, 30});
  int white = 0;
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      // Each pixel samples the stripes at x' = (x + y + 1) / √2.
      const bool first = static_cast<int>(std::floor((x + y + 1) / std::numbers::sqrt2 / 20)) % 2 == 0;
      ASSERT_EQ(out.at(x, y)[1], first ? 255 : 0) << x << "," << y;
      white += first;
    }
  }
  EXPECT_GT(white, 0);
  EXPECT_LT(white, 40 * 30);
}


// Stripes work out their own moved pixels; they must be those of sampling a
// rendered piece of the pattern, at any angle, scale or shear, blended or not.
// (Where a pixel centre lands exactly on the edge between two pattern pixels,
// rounding may pick either; these transforms have no such ties in the area.)
TEST(AffineTransform, MovedStripesAreThePatternSampledUnderEachPixel) {
  struct Case {
    const char* what;
    StripesParameters stripes;
    AffineTransform transform;
  };
  const Case cases[] = {
      {"eighth turn", {.centerX = 10}, AffineTransform::rotation(std::numbers::pi / 4)},
      {"a third of a turn, blended", {.centerX = -3, .sharpness = 0.6, .width = 7.5},
       AffineTransform::rotation(2 * std::numbers::pi / 3)},
      {"shear and scale, moved", {.width = 5}, AffineTransform{1.37, 0.23, 0.41, 0.79, 3.3, -7.6}},
  };
  // The pattern rendered over a piece of plane larger than any source point
  // of the area below, as an image at the same place.
  const Extent piece{-200, -200, 400, 400};
  const Extent area{-37, -29, 75, 61};
  for (const Case& c : cases) {
    const Image pattern = stripes(c.stripes);
    auto buffer = PixelBuffer::create(piece.width, piece.height);
    pattern.source().renderArea(piece, RowTarget{buffer->row(0), buffer->bytesPerRow()});
    const Image rendered = Image::fromPixelBuffer(buffer).translated(piece.x, piece.y);
    EXPECT_TRUE(Pixels(pattern.affineTransformed(c.transform), area) ==
                Pixels(rendered.affineTransformed(c.transform), area))
        << c.what;
  }
}

}  // namespace
}  // namespace tempello::imaging
