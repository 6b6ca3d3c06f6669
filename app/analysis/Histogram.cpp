#include "app/analysis/Histogram.h"

#include <algorithm>
#include <cstring>

namespace tempello::analysis {

namespace {

// Neighbouring pixels often share values, and an increment that must wait for
// the previous store to the same counter stalls. Pixel k of every group of
// kWays counts into its own copy of the tables, so consecutive increments of
// one channel never touch the same counter; the copies are summed at the end.
constexpr int kWays = 4;

// 32-bit counters keep all tables in the first-level cache. A frame has at
// most 2^30 pixels, so no counter can overflow.
struct alignas(64) PartialCounts {
  std::uint32_t red[kWays][256];
  std::uint32_t green[kWays][256];
  std::uint32_t blue[kWays][256];
};

inline void countPixel(PartialCounts& counts, int way, std::uint32_t bgra) {
  ++counts.blue[way][bgra & 0xff];
  ++counts.green[way][(bgra >> 8) & 0xff];
  ++counts.red[way][(bgra >> 16) & 0xff];
}

void countRow(PartialCounts& counts, const std::uint8_t* row, int width) {
  int x = 0;
  for (; x + kWays <= width; x += kWays, row += 4 * kWays) {
    std::uint64_t first;
    std::uint64_t second;
    std::memcpy(&first, row, 8);
    std::memcpy(&second, row + 8, 8);
    countPixel(counts, 0, static_cast<std::uint32_t>(first));
    countPixel(counts, 1, static_cast<std::uint32_t>(first >> 32));
    countPixel(counts, 2, static_cast<std::uint32_t>(second));
    countPixel(counts, 3, static_cast<std::uint32_t>(second >> 32));
  }
  for (int way = 0; x < width; ++x, ++way, row += 4) {
    std::uint32_t pixel;
    std::memcpy(&pixel, row, 4);
    countPixel(counts, way, pixel);
  }
}

void sumWays(const std::uint32_t (&ways)[kWays][256], HistogramBins& bins) {
  for (int bin = 0; bin < 256; ++bin) {
    std::uint64_t sum = 0;
    for (int way = 0; way < kWays; ++way) sum += ways[way][bin];
    bins[bin] = sum;
  }
}

}  // namespace

HistoData computeHistogram(const imaging::PixelBuffer& frame) {
  PartialCounts counts{};
  for (int y = 0; y < frame.height(); ++y) countRow(counts, frame.row(y), frame.width());
  HistoData data;
  sumWays(counts.red, data.red);
  sumWays(counts.green, data.green);
  sumWays(counts.blue, data.blue);
  return data;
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
