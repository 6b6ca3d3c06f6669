#pragma once

#include <array>
#include <cstdint>

#include "platform/imaging/PixelBuffer.h"

namespace tempello::analysis {

// Counts per 8-bit channel value, one bin per value.
using HistogramBins = std::array<std::uint64_t, 256>;

// The tonal distribution of one camera frame. A plain value: the frame queue
// computes it and hands a copy to the main thread.
struct HistoData {
  HistogramBins red{};
  HistogramBins green{};
  HistogramBins blue{};

  friend bool operator==(const HistoData&, const HistoData&) = default;
};

// Every function here is total: no errors, no exceptions.

// Exact counts of the red, green and blue values of every pixel of `frame`
// (alpha is not counted), reading the frame once.
HistoData computeHistogram(const imaging::PixelBuffer& frame);

// Per bin, the mean of the three channel counts in integer division: an
// unweighted mean of counts, not a luminance.
HistogramBins lumaBins(const HistoData& data);

// The length of each bin's bar when the tallest bar is `tallest` long: the
// bin's count scaled by tallest / the largest count; all zero when every
// count is zero.
std::array<double, 256> barLengths(const HistogramBins& values, double tallest);

}  // namespace tempello::analysis
