#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace tempello::imaging {

// The averaging behind the scale step (Image::transformed): every output pixel
// is the rounded mean of the input pixels its footprint touches, all counted
// alike, channel by channel.

// The input pixels [first, last) that land on one output pixel along one axis.
struct Footprint {
  int first;
  int last;

  int size() const { return last - first; }
};

// The footprint of output pixel `index` for output = scale · input + offset,
// inside the input pixels [inputStart, inputEnd).
Footprint footprint(int index, double scale, double offset, int inputStart, int inputEnd);

// Makes one output row at a time: output pixel i is the rounded mean of the
// pixels of every given input row within columns[i]; columns count from the
// first pixel of each given row. Keeps scratch memory between rows, so one
// averager serves one thread.
class RowAverager {
 public:
  virtual ~RowAverager() = default;
  // `rows`: at most the `tallest` the averager was made for; `out`: one BGRA
  // pixel per column footprint.
  virtual void average(std::span<const std::uint8_t* const> rows, std::uint8_t* out) = 0;
};

// The averager for these column footprints and row footprints of at most
// `tallest` rows. Where every footprint's sum fits 16 bits (at most 256
// pixels) it sums the rows first, then each column footprint, reading every
// input pixel once per row footprint; beyond that it sums pixel by pixel.
// Both give the same pixels.
std::unique_ptr<RowAverager> makeRowAverager(std::vector<Footprint> columns, int tallest);

// The builds of the separable averager's loops: plain C++ for any processor,
// SSE2 and AVX2 for x86 processors that have them.
enum class VectorBuild { portable, sse2, avx2 };
// Whether this program holds `build` and this processor runs it.
bool runs(VectorBuild build);
// The separable averager with the given build of its loops (the portable one
// for a build that does not run here), for footprints of at most 256 pixels:
// makeRowAverager takes the widest build that runs; tests compare them all.
std::unique_ptr<RowAverager> makeSeparableRowAverager(std::vector<Footprint> columns, VectorBuild build);

// The pixel-by-pixel averager alone, for footprints of any size.
std::unique_ptr<RowAverager> makePixelwiseRowAverager(std::vector<Footprint> columns);

}  // namespace tempello::imaging
