/*
 * Checks how the simulated sensor changes a finished picture: exposure and white balance scale the
 * channels, and defocus blurs them. Small frames with known content are altered in place and then
 * read back. The blur is first tested by its properties, on a flat area and a single dot, and then
 * byte for byte against a slow, plain version written here. The scratch memory is reused between
 * calls on purpose, so leftovers from an earlier radius or size would show as wrong pixels.
 */
#include "platform/capture/sim/SensorResponse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace tempello::capture {
namespace {

using imaging::PixelBuffer;

// The colours are passed in the order they lie in memory: blue, green, red, then an opaque fourth
// byte.
std::shared_ptr<PixelBuffer> filled(int width, int height, std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
  auto frame = PixelBuffer::create(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = frame->row(y) + x * 4;
      p[0] = blue, p[1] = green, p[2] = red, p[3] = 255;
    }
  }
  return frame;
}

// In the table the response starts with the exposure, followed by the red, green and blue gains:
// gains of 1.5, 1 and 0.5 turn 100 into red 150, green 100 and blue 50. An exposure of 4 would
// give 400, which has to stop at 255 and not wrap around.
struct ToneCase {
  SensorResponse response;
  int blue, green, red;  // of a pixel that was 100, 100, 100
};

TEST(CameraSensorResponse, ExposureAndWhiteBalanceScaleEachChannelAndClip) {
  const std::vector<ToneCase> cases{
      {{1, 1, 1, 1, 0}, 100, 100, 100},
      {{2, 1, 1, 1, 0}, 200, 200, 200},
      {{0.5, 1, 1, 1, 0}, 50, 50, 50},
      {{1, 1.5f, 1, 0.5f, 0}, 50, 100, 150},
      {{4, 1, 1, 1, 0}, 255, 255, 255},
  };
  BlurScratch scratch;
  for (const auto& c : cases) {
    auto frame = filled(8, 4, 100, 100, 100);
    applySensorResponse(c.response, *frame, scratch);
    const std::uint8_t* p = frame->row(2) + 3 * 4;
    EXPECT_EQ(p[0], c.blue) << c.response.exposure;
    EXPECT_EQ(p[1], c.green) << c.response.exposure;
    EXPECT_EQ(p[2], c.red) << c.response.exposure;
    // The fourth byte must stay at 255 even when exposure halves or doubles the colours.
    EXPECT_EQ(p[3], 255);
  }
}

TEST(CameraSensorResponse, DefocusSpreadsDetailEvenlyAndLeavesFlatAreasAlone) {
  BlurScratch scratch;  // shared, as from frame to frame
  for (int radius : {1, 2, 3}) {
    auto flat = filled(40, 30, 10, 120, 240);
    // Only the radius is named; the other members keep their defaults, which must leave the
    // colours as they are for these checks to hold.
    applySensorResponse({.blurRadius = radius}, *flat, scratch);
    // Includes the corners and edges, which would darken if pixels outside the frame were counted
    // as black.
    for (int y : {0, 15, 29}) {
      for (int x : {0, 20, 39}) {
        const std::uint8_t* p = flat->row(y) + x * 4;
        EXPECT_EQ(p[0], 10);
        EXPECT_EQ(p[1], 120);
        EXPECT_EQ(p[2], 240);
        EXPECT_EQ(p[3], 255);
      }
    }
    // A bright 3 × 3 dot spreads as far as two boxes reach, the same on every side.
    auto dot = filled(41, 41, 0, 0, 0);
    for (int y = 19; y <= 21; ++y) std::fill_n(dot->row(y) + 19 * 4, 3 * 4, 255);
    applySensorResponse({.blurRadius = radius}, *dot, scratch);
    auto green = [&](int x, int y) { return dot->row(y)[x * 4 + 1]; };
    EXPECT_GT(green(20, 20), 0) << radius;
    EXPECT_LT(green(20, 20), 255) << radius;
    // Each box carries light `radius` pixels further, and the dot itself reaches 1 from its
    // centre. With radius 1 that is 3 pixels, columns 17 to 23, so columns 24 and 16 must still be
    // black.
    for (int offset = 1; offset <= 2 * radius + 1; ++offset) {
      EXPECT_EQ(green(20 - offset, 20), green(20 + offset, 20)) << radius;
      EXPECT_EQ(green(20, 20 - offset), green(20 + offset, 20)) << radius;
    }
    EXPECT_EQ(green(21 + 2 * radius + 1, 20), 0) << radius;
    EXPECT_EQ(green(20, 19 - 2 * radius - 1), 0) << radius;
  }
}

// The blur as plainly as it can be written: each pixel the mean of the window
// around it, rounded to nearest, edges repeated; rows, then columns, twice.
void referenceBlur(PixelBuffer& frame, int radius) {
  const int width = frame.width(), height = frame.height(), window = 2 * radius + 1;
  auto pass = [&](bool alongRows) {
    // Reads from a copy, since pixels already written in this pass would otherwise feed into their
    // neighbours' sums.
    auto source = PixelBuffer::create(width, height);
    for (int y = 0; y < height; ++y) std::copy_n(frame.row(y), width * 4, source->row(y));
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        for (int c = 0; c < 4; ++c) {
          int sum = 0;
          for (int d = -radius; d <= radius; ++d) {
            const int sx = alongRows ? std::clamp(x + d, 0, width - 1) : x;
            const int sy = alongRows ? y : std::clamp(y + d, 0, height - 1);
            sum += source->row(sy)[sx * 4 + c];
          }
          // Adding half the window rounds to nearest: with a window of 3, a sum of 5 gives 2 and a
          // sum of 4 gives 1. The mean of bytes cannot exceed 255, so the cast loses nothing.
          frame.row(y)[x * 4 + c] = static_cast<std::uint8_t>((sum + window / 2) / window);
        }
      }
    }
  };
  // Each pass rounds to whole bytes, so the number and order of passes are part of the exact
  // result.
  for (int box = 0; box < 2; ++box) {
    pass(true);
    pass(false);
  }
}

TEST(CameraSensorResponse, DefocusMatchesThePlainBoxBlurExactly) {
  // A fixed seed gives the same pixels on each run, so a failure can be repeated.
  std::mt19937 random(7);
  BlurScratch scratch;  // shared across sizes, as a camera switching formats shares it
  struct BlurCase {
    int width, height, radius;
  };
  // Radii from one pixel to wider than the frame is tall.
  for (const BlurCase c : {BlurCase{37, 23, 1}, BlurCase{64, 48, 5}, BlurCase{37, 23, 14}, BlurCase{20, 9, 30}}) {
    auto frame = PixelBuffer::create(c.width, c.height), expected = PixelBuffer::create(c.width, c.height);
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width * 4; ++x) {
        // Both frames get the same random byte, with each fourth one set to 255 to keep the pixels
        // opaque.
        frame->row(y)[x] = expected->row(y)[x] = x % 4 == 3 ? 255 : static_cast<std::uint8_t>(random());
      }
    }
    applySensorResponse({.blurRadius = c.radius}, *frame, scratch);
    referenceBlur(*expected, c.radius);
    // Counts differing bytes and checks once, so a mismatch gives one message for the case instead
    // of thousands.
    int differing = 0;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width * 4; ++x) differing += frame->row(y)[x] != expected->row(y)[x];
    }
    EXPECT_EQ(differing, 0) << c.width << "x" << c.height << " radius " << c.radius;
  }
}

}  // namespace
}  // namespace tempello::capture
