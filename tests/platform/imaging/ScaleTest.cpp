// The scale step (Image::transformed) against the pixel-by-pixel averager it
// replaced for footprints that fit 16 bits: same pixels, on pictures where a
// wrong footprint or a sampled pixel shows at once.
#include "platform/imaging/Image.h"
#include "platform/imaging/PixelBuffer.h"
#include "platform/imaging/RenderContext.h"
#include "platform/imaging/RowAverager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace tempello::imaging {
namespace {

using Painter = std::function<void(int x, int y, std::uint8_t* pixel)>;

PixelBufferPtr painted(int width, int height, const Painter& paint) {
  auto buffer = PixelBuffer::create(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) paint(x, y, buffer->row(y) + x * 4);
  }
  return buffer;
}

// A camera-like frame: smooth gradients, sensor noise and a bright disc and
// bar with hard edges.
void detailed(int x, int y, std::uint8_t* pixel) {
  const std::uint32_t noise = (static_cast<std::uint32_t>(x) * 2654435761u ^ static_cast<std::uint32_t>(y) * 40503u) >> 27;
  const bool disc = (x - 700) * (x - 700) + (y - 500) * (y - 500) < 300 * 300;
  const bool bar = x % 401 > 390;
  const int base = disc ? 240 : bar ? 10 : 0;
  pixel[0] = static_cast<std::uint8_t>(std::min(255, base + (x / 8) % 200 + static_cast<int>(noise)));
  pixel[1] = static_cast<std::uint8_t>(std::min(255, base + (y / 8) % 200 + static_cast<int>(noise)));
  pixel[2] = static_cast<std::uint8_t>(disc ? 255 : (x + y) / 16 % 256);
  pixel[3] = static_cast<std::uint8_t>(bar ? 128 : 255);
}

// One-pixel detail, where sampling or a footprint one pixel off is plain.
void checkerboard(int x, int y, std::uint8_t* pixel) {
  const std::uint8_t value = (x + y) % 2 ? 255 : 0;
  pixel[0] = pixel[1] = pixel[2] = value;
  pixel[3] = 255;
}

// Every footprint's sum as large as it gets.
void white(int, int, std::uint8_t* pixel) { pixel[0] = pixel[1] = pixel[2] = pixel[3] = 255; }

void stripes(int x, int y, std::uint8_t* pixel) {
  pixel[0] = x % 3 == 0 ? 255 : 0;    // a period the scales do not divide
  pixel[1] = y % 2 ? 200 : 20;
  pixel[2] = static_cast<std::uint8_t>(x % 7 * 36);
  pixel[3] = 255;
}

using AveragerMaker = std::function<std::unique_ptr<RowAverager>(std::vector<Footprint>)>;

// The scale step's row loop with the given averager: each output pixel of
// `area` for the scale sx, sy and offset tx, ty applied to `input` within
// `inputExtent`.
PixelBufferPtr scaledWith(const AveragerMaker& makeAverager, const PixelBuffer& input, const Extent& inputExtent,
                          double sx, double sy, double tx, double ty, const Extent& area) {
  std::vector<Footprint> columns;
  for (int x = area.x; x < area.x + area.width; ++x) {
    columns.push_back(footprint(x, sx, tx, inputExtent.x, inputExtent.x + inputExtent.width));
  }
  auto averager = makeAverager(columns);
  auto out = PixelBuffer::create(area.width, area.height);
  for (int y = 0; y < area.height; ++y) {
    const Footprint rows = footprint(area.y + y, sy, ty, inputExtent.y, inputExtent.y + inputExtent.height);
    std::vector<const std::uint8_t*> inputRows;
    for (int row = rows.first; row < rows.last; ++row) inputRows.push_back(input.row(row));
    averager->average(inputRows, out->row(y));
  }
  return out;
}

// Today's averaging the long way: every footprint added up pixel by pixel.
PixelBufferPtr pixelwiseScaled(const PixelBuffer& input, const Extent& inputExtent, double sx, double sy, double tx,
                               double ty, const Extent& area) {
  return scaledWith(makePixelwiseRowAverager, input, inputExtent, sx, sy, tx, ty, area);
}

struct Difference {
  int largest = 0;
  double mean = 0;
};

// Channel by channel over `area` of `actual` (in its own coordinates) and the
// whole of `expected`.
Difference difference(const PixelBuffer& actual, const Extent& area, const PixelBuffer& expected) {
  Difference d;
  double total = 0;
  for (int y = 0; y < area.height; ++y) {
    for (int i = 0; i < area.width * 4; ++i) {
      const int delta = std::abs(actual.row(area.y + y)[area.x * 4 + i] - expected.row(y)[i]);
      d.largest = std::max(d.largest, delta);
      total += delta;
    }
  }
  d.mean = total / (static_cast<double>(area.width) * area.height * 4);
  return d;
}

struct Picture {
  const char* name;
  void (*paint)(int, int, std::uint8_t*);
};
const Picture kPictures[] = {{"detailed", detailed}, {"checkerboard", checkerboard}, {"stripes", stripes}};

// The picture the input image shows (within `crop` if not empty) and the
// scale and offset applied to it.
struct Case {
  std::string name;
  int width, height;
  double sx, sy, tx, ty;
  Extent crop{};
};

Case fitted(const char* name, int width, int height, int viewWidth, int viewHeight) {
  const double scale = std::min(static_cast<double>(viewWidth) / width, static_cast<double>(viewHeight) / height);
  return {name, width, height, scale, scale, (viewWidth - scale * width) / 2, (viewHeight - scale * height) / 2};
}

const Case kCases[] = {
    fitted("full frame into a portrait view", 3024, 4032, 1179, 1572),
    fitted("1080p into a portrait view", 1080, 1920, 1179, 1572),
    fitted("landscape full frame into a landscape view", 4032, 3024, 1572, 1179),
    fitted("landscape 1080p into a small window", 1920, 1080, 800, 600),
    {"odd sizes, uneven factors and offsets", 333, 217, 0.37, 0.52, 0.3, 0.7},
    {"halved exactly", 64, 48, 0.5, 0.5, 0, 0},
    {"slightly shrunk", 101, 99, 0.93, 0.71, 0, 0.25},
    {"enlarged", 37, 21, 2.5, 3.1, 0.4, 0},
    {"flipped", 200, 120, -0.45, -0.6, 90, 72},
    {"cropped and offset: rendered band by band", 400, 300, 0.41, 0.33, 5.5, 3, {13, 7, 311, 250}},
    {"footprints over 256 pixels", 600, 400, 0.06, 0.05, 0, 0},
};

TEST(ScaleStep, GivesThePixelsOfThePixelwiseAverage) {
  for (const Picture& picture : kPictures) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(picture.name) + ", " + c.name);
      const PixelBufferPtr frame = painted(c.width, c.height, picture.paint);
      Image input = Image::fromPixelBuffer(frame);
      if (!c.crop.isEmpty()) input = input.cropped(c.crop);
      const Image scaled = input.transformed(c.sx, c.sy, c.tx, c.ty);
      const Extent area = scaled.extent();
      ASSERT_GE(area.x, 0);
      ASSERT_GE(area.y, 0);
      auto rendered = PixelBuffer::create(area.x + area.width, area.y + area.height);
      ASSERT_TRUE(RenderContext().render(scaled, *rendered));

      const auto expected = pixelwiseScaled(*frame, input.extent(), c.sx, c.sy, c.tx, c.ty, area);
      const Difference d = difference(*rendered, area, *expected);
      EXPECT_EQ(d.largest, 0) << "mean difference " << d.mean;
    }
  }
}

// Each build of the separable averager's loops against the pixel-by-pixel
// one: widths that leave every tail of the 4- and 8-column steps, footprints
// of 1 to 256 pixels, and white, where the sums reach the 16-bit limit.
TEST(ScaleStep, EveryVectorBuildThatRunsHereGivesThePixelwisePixels) {
  struct Scaling {
    int width, height;
    double sx, sy, tx, ty;
  };
  const Scaling scalings[] = {
      {3, 5, 0.9, 0.7, 0, 0},      {37, 29, 0.61, 0.45, 0.5, 0.2}, {45, 40, 1.0 / 3, 0.25, 0, 0},
      {640, 480, 1.0 / 16, 1.0 / 16, 0, 0}, {91, 77, 1.7, 1.3, 0, 0},
  };
  for (const VectorBuild build : {VectorBuild::portable, VectorBuild::sse2, VectorBuild::avx2}) {
    if (!runs(build)) {
      std::printf("vector build %d does not run here: not compared\n", static_cast<int>(build));
      continue;
    }
    const AveragerMaker separable = [build](std::vector<Footprint> columns) {
      return makeSeparableRowAverager(std::move(columns), build);
    };
    for (const Picture& picture : {Picture{"detailed", detailed}, Picture{"white", white}}) {
      for (const Scaling& s : scalings) {
        SCOPED_TRACE(std::string(picture.name) + ", build " + std::to_string(static_cast<int>(build)) + ", " +
                     std::to_string(s.width) + " wide, scale " + std::to_string(s.sx));
        const PixelBufferPtr frame = painted(s.width, s.height, picture.paint);
        const Extent extent{0, 0, s.width, s.height};
        const Extent area = Image::fromPixelBuffer(frame).transformed(s.sx, s.sy, s.tx, s.ty).extent();
        const auto expected = pixelwiseScaled(*frame, extent, s.sx, s.sy, s.tx, s.ty, area);
        const auto actual = scaledWith(separable, *frame, extent, s.sx, s.sy, s.tx, s.ty, area);
        EXPECT_EQ(difference(*actual, {0, 0, area.width, area.height}, *expected).largest, 0);
      }
    }
  }
}

// The pictures above tell a wrong scaler apart: sampling one pixel per output,
// or footprints one input pixel off, miss the average by far more than a
// rounding step, on each picture.
TEST(ScaleStep, ThePicturesShowSamplingAndShiftedFootprints) {
  const Case& c = kCases[0];
  for (const Picture& picture : kPictures) {
    SCOPED_TRACE(picture.name);
    const PixelBufferPtr frame = painted(c.width, c.height, picture.paint);
    const Extent extent{0, 0, c.width, c.height};
    const Extent area = Image::fromPixelBuffer(frame).transformed(c.sx, c.sy, c.tx, c.ty).extent();
    const auto expected = pixelwiseScaled(*frame, extent, c.sx, c.sy, c.tx, c.ty, area);

    const auto shifted = pixelwiseScaled(*frame, extent, c.sx, c.sy, c.tx - c.sx, c.ty, area);
    const Difference byShift = difference(*shifted, {0, 0, area.width, area.height}, *expected);
    EXPECT_GT(byShift.largest, 2);
    EXPECT_GT(byShift.mean, 0.5);

    const Image sampled = Image::fromPixelBuffer(frame).affineTransformed({c.sx, 0, 0, c.sy, c.tx, c.ty});
    auto nearest = PixelBuffer::create(area.x + area.width, area.y + area.height);
    ASSERT_TRUE(RenderContext().render(sampled, *nearest));
    const Difference bySampling = difference(*nearest, area, *expected);
    EXPECT_GT(bySampling.largest, 2);
    EXPECT_GT(bySampling.mean, 0.5);
  }
}

}  // namespace
}  // namespace tempello::imaging
