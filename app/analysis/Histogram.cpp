#include "app/analysis/Histogram.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tempello::analysis {

namespace {

// Incrementing a counter costs a load and a store, and stores are what limits
// a histogram. Counting two bytes under one 16-bit index takes fewer of them:
// every pixel's red and green together, and the blues of each pair of
// neighbouring pixels together, 1.5 increments a pixel instead of 3.
//
// Neighbouring pixels often share values, and an increment that must wait for
// the one before it to the same counter stalls: the two pixels of a pair count
// their red and green into two interleaved copies of the table.
//
// The tables (768 KiB, made for each frame) fit the second-level cache. A
// frame has at most 2^30 pixels, so 32-bit counters cannot overflow.
struct PairCounts {
  std::vector<std::uint32_t> redGreen = std::vector<std::uint32_t>(2 * 65536);  // [(red << 8 | green) * 2 + pixel of the pair]
  std::vector<std::uint32_t> bluePairs = std::vector<std::uint32_t>(65536);     // [blue << 8 | next blue]
  std::array<std::uint32_t, 256> blue{};                                        // a row's odd last pixel
};

// Pixels in memory are B, G, R, A: in a little-endian word, bits 8-23 hold
// green and red.
inline std::uint32_t redGreenIndex(std::uint32_t bgra) { return (bgra >> 8) & 0xffff; }

void countRow(PairCounts& counts, const std::uint8_t* row, int width) {
  std::uint32_t* const redGreen = counts.redGreen.data();
  std::uint32_t* const bluePairs = counts.bluePairs.data();
  int x = 0;
  for (; x + 2 <= width; x += 2, row += 8) {
    std::uint64_t pair;
    std::memcpy(&pair, row, 8);
    const auto first = static_cast<std::uint32_t>(pair);
    const auto second = static_cast<std::uint32_t>(pair >> 32);
    ++redGreen[redGreenIndex(first) * 2];
    ++redGreen[redGreenIndex(second) * 2 + 1];
    ++bluePairs[(first & 0xff) << 8 | (second & 0xff)];
  }
  if (x < width) {
    std::uint32_t last;
    std::memcpy(&last, row, 4);
    ++redGreen[redGreenIndex(last) * 2];
    ++counts.blue[last & 0xff];
  }
}

HistoData unpair(const PairCounts& counts) {
  HistoData data;
  for (int high = 0; high < 256; ++high) {
    const std::uint32_t* redGreen = counts.redGreen.data() + high * 512;
    const std::uint32_t* bluePairs = counts.bluePairs.data() + high * 256;
    std::uint64_t red = 0;
    std::uint64_t blue = counts.blue[high];
    for (int low = 0; low < 256; ++low) {
      const std::uint64_t redGreenCount = std::uint64_t{redGreen[2 * low]} + redGreen[2 * low + 1];
      red += redGreenCount;
      data.green[low] += redGreenCount;
      blue += bluePairs[low];
      data.blue[low] += bluePairs[low];
    }
    data.red[high] = red;
    data.blue[high] += blue;
  }
  return data;
}

}  // namespace

HistoData computeHistogram(const imaging::PixelBuffer& frame) {
  PairCounts counts;
  for (int y = 0; y < frame.height(); ++y) countRow(counts, frame.row(y), frame.width());
  return unpair(counts);
}

HistogramBins lumaBins(const HistoData& data) {
  HistogramBins luma{};
  for (std::size_t bin = 0; bin < luma.size(); ++bin) luma[bin] = (data.red[bin] + data.green[bin] + data.blue[bin]) / 3;
  return luma;
}

std::array<double, 256> barLengths(const HistogramBins& values, double tallest) {
  std::array<double, 256> lengths{};
  const std::uint64_t largest = *std::max_element(values.begin(), values.end());
  if (largest == 0) return lengths;
  for (std::size_t bin = 0; bin < values.size(); ++bin)
    lengths[bin] = tallest * static_cast<double>(values[bin]) / static_cast<double>(largest);
  return lengths;
}

}  // namespace tempello::analysis
