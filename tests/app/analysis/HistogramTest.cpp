#include "app/analysis/Histogram.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace tempello::analysis {
namespace {

using imaging::PixelBuffer;

// Obviously right and slow: one pixel at a time, B, G, R, A in memory.
HistoData referenceHistogram(const PixelBuffer& frame) {
  HistoData data;
  for (int y = 0; y < frame.height(); ++y) {
    const std::uint8_t* pixel = frame.row(y);
    for (int x = 0; x < frame.width(); ++x, pixel += 4) {
      ++data.blue[pixel[0]];
      ++data.green[pixel[1]];
      ++data.red[pixel[2]];
    }
  }
  return data;
}

// A frame of random bytes; the row padding beyond the pixels is 0xff, which
// must not be counted.
std::shared_ptr<PixelBuffer> randomFrame(int width, int height, std::uint32_t seed) {
  auto frame = PixelBuffer::create(width, height);
  std::memset(frame->data(), 0xff, frame->bytesPerRow() * static_cast<std::size_t>(height));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width * 4; ++x) frame->row(y)[x] = static_cast<std::uint8_t>(byte(random));
  return frame;
}

std::shared_ptr<PixelBuffer> uniformFrame(int width, int height, std::uint8_t b, std::uint8_t g, std::uint8_t r,
                                          std::uint8_t a) {
  auto frame = PixelBuffer::create(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint8_t pixel[] = {b, g, r, a};
      std::memcpy(frame->row(y) + 4 * x, pixel, 4);
    }
  return frame;
}

std::uint64_t total(const HistogramBins& bins) {
  std::uint64_t sum = 0;
  for (std::uint64_t count : bins) sum += count;
  return sum;
}

TEST(ComputeHistogram, CountsEveryPixelOfRandomFramesOfOddSizesExactly) {
  struct Size {
    int width, height;
  };
  // Widths below, at and around the unrolled group of pixels, and rows padded
  // to 64 bytes (3 pixels use 12 of 64, 17 use 68 of 128).
  const Size sizes[] = {{1, 1}, {3, 5}, {4, 2}, {5, 3}, {16, 16}, {17, 13}, {31, 7}, {64, 3}, {257, 9}};
  std::uint32_t seed = 1;
  for (const Size& size : sizes) {
    const auto frame = randomFrame(size.width, size.height, seed++);
    const HistoData data = computeHistogram(*frame);
    const auto pixels = static_cast<std::uint64_t>(size.width) * size.height;
    EXPECT_EQ(data, referenceHistogram(*frame)) << size.width << "x" << size.height;
    EXPECT_EQ(total(data.red), pixels) << size.width << "x" << size.height;
    EXPECT_EQ(total(data.green), pixels) << size.width << "x" << size.height;
    EXPECT_EQ(total(data.blue), pixels) << size.width << "x" << size.height;
  }
}

TEST(ComputeHistogram, ReadsBlueGreenRedAlphaByteOrderAndIgnoresAlpha) {
  const auto frame = uniformFrame(17, 13, /*b*/ 10, /*g*/ 20, /*r*/ 30, /*a*/ 40);
  const HistoData data = computeHistogram(*frame);
  EXPECT_EQ(data.blue[10], 17u * 13u);
  EXPECT_EQ(data.green[20], 17u * 13u);
  EXPECT_EQ(data.red[30], 17u * 13u);
  for (const HistogramBins* bins : {&data.red, &data.green, &data.blue}) {
    EXPECT_EQ(total(*bins), 17u * 13u);
    EXPECT_EQ((*bins)[40], 0u) << "alpha counted";
  }
}

TEST(ComputeHistogram, AnAllBlackFrameCountsOnlyInBinZero) {
  const auto frame = uniformFrame(33, 9, 0, 0, 0, 255);
  const HistoData data = computeHistogram(*frame);
  HistogramBins expected{};
  expected[0] = 33 * 9;
  EXPECT_EQ(data.red, expected);
  EXPECT_EQ(data.green, expected);
  EXPECT_EQ(data.blue, expected);
  const auto lengths = barLengths(data.red, 50);
  EXPECT_DOUBLE_EQ(lengths[0], 50);
  for (std::size_t bin = 1; bin < lengths.size(); ++bin) EXPECT_EQ(lengths[bin], 0) << bin;
}

TEST(LumaBins, IsTheMeanOfTheThreeCountsRoundedDown) {
  HistoData data;
  data.red[0] = 1, data.green[0] = 1, data.blue[0] = 0;  // 2 / 3
  data.red[1] = 3, data.green[1] = 3, data.blue[1] = 3;
  data.red[2] = 10, data.green[2] = 0, data.blue[2] = 0;  // 10 / 3, not a weighted luminance
  data.red[255] = 0, data.green[255] = 0, data.blue[255] = 6;
  const HistogramBins luma = lumaBins(data);
  EXPECT_EQ(luma[0], 0u);
  EXPECT_EQ(luma[1], 3u);
  EXPECT_EQ(luma[2], 3u);
  EXPECT_EQ(luma[255], 2u);
  EXPECT_EQ(luma[128], 0u);
}

TEST(BarLengths, ScaleTheLargestCountToTheTallestBar) {
  HistogramBins values{};
  values[3] = 200;
  values[4] = 100;
  values[5] = 1;
  const auto lengths = barLengths(values, 50);
  EXPECT_DOUBLE_EQ(lengths[3], 50);
  EXPECT_DOUBLE_EQ(lengths[4], 25);
  EXPECT_DOUBLE_EQ(lengths[5], 0.25);
  EXPECT_EQ(lengths[6], 0);
}

TEST(BarLengths, AreAllZeroWithoutCounts) {
  const auto lengths = barLengths(HistogramBins{}, 50);
  for (double length : lengths) EXPECT_EQ(length, 0);
}

}  // namespace
}  // namespace tempello::analysis
