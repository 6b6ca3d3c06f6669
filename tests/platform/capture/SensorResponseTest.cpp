#include "platform/capture/SensorResponse.h"

#include <gtest/gtest.h>

namespace tempello::capture {
namespace {

using imaging::PixelBuffer;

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
  for (const auto& c : cases) {
    auto frame = filled(8, 4, 100, 100, 100);
    applySensorResponse(c.response, *frame);
    const std::uint8_t* p = frame->row(2) + 3 * 4;
    EXPECT_EQ(p[0], c.blue) << c.response.exposure;
    EXPECT_EQ(p[1], c.green) << c.response.exposure;
    EXPECT_EQ(p[2], c.red) << c.response.exposure;
    EXPECT_EQ(p[3], 255);
  }
}

TEST(CameraSensorResponse, DefocusSpreadsDetailEvenlyAndLeavesFlatAreasAlone) {
  for (int radius : {1, 2, 3}) {
    auto flat = filled(40, 30, 10, 120, 240);
    applySensorResponse({.blurRadius = radius}, *flat);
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
    applySensorResponse({.blurRadius = radius}, *dot);
    auto green = [&](int x, int y) { return dot->row(y)[x * 4 + 1]; };
    EXPECT_GT(green(20, 20), 0) << radius;
    EXPECT_LT(green(20, 20), 255) << radius;
    for (int offset = 1; offset <= 2 * radius + 1; ++offset) {
      EXPECT_EQ(green(20 - offset, 20), green(20 + offset, 20)) << radius;
      EXPECT_EQ(green(20, 20 - offset), green(20 + offset, 20)) << radius;
    }
    EXPECT_EQ(green(21 + 2 * radius + 1, 20), 0) << radius;
    EXPECT_EQ(green(20, 19 - 2 * radius - 1), 0) << radius;
  }
}

}  // namespace
}  // namespace tempello::capture
