#include "platform/imaging/ImageTransforms.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tempello::imaging {

namespace {

// The input pixels [first, last) that land on output pixel `index` along one
// axis, for output = scale · input + offset.
struct Footprint {
  int first;
  int last;
};

Footprint footprint(int index, double scale, double offset, int inputStart, int inputEnd) {
  double low = (index - offset) / scale;
  double high = (index + 1 - offset) / scale;
  if (low > high) std::swap(low, high);
  constexpr double kSlack = 1e-9;  // exact integer edges must not reach a neighbour
  int first = static_cast<int>(std::floor(low + kSlack));
  int last = std::max(first + 1, static_cast<int>(std::ceil(high - kSlack)));
  first = std::clamp(first, inputStart, inputEnd - 1);
  last = std::clamp(last, first + 1, inputEnd);
  return {first, last};
}

// The sum of each channel over several BGRA pixels.
class PixelSum {
 public:
#if defined(__SSE2__)
  void add(const std::uint8_t* pixel) {
    std::uint32_t bytes;
    std::memcpy(&bytes, pixel, 4);
    const __m128i zero = _mm_setzero_si128();
    const __m128i wide = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(bytes)), zero), zero);
    sum_ = _mm_add_epi32(sum_, wide);
  }
  std::array<std::uint32_t, 4> totals() const {
    std::array<std::uint32_t, 4> totals;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(totals.data()), sum_);
    return totals;
  }

 private:
  __m128i sum_ = _mm_setzero_si128();
#else
  void add(const std::uint8_t* pixel) {
    for (int c = 0; c < 4; ++c) sum_[c] += pixel[c];
  }
  std::array<std::uint32_t, 4> totals() const { return sum_; }

 private:
  std::array<std::uint32_t, 4> sum_{};
#endif
};

// Division by a pixel count as a multiplication: for counts below 4096 and
// sums of 8-bit values, (x · (⌊2³²/n⌋ + 1)) >> 32 equals ⌊x/n⌋ exactly. One
// table per footprint height, made when first needed.
class Reciprocals {
 public:
  explicit Reciprocals(const std::vector<Footprint>& columns) : columns_(columns) {
    for (const Footprint& column : columns) widest_ = std::max(widest_, column.last - column.first);
  }

  // None when some count is too large for the exact multiplication.
  const std::uint64_t* forRows(int rows) {
    if (static_cast<std::uint64_t>(rows) * static_cast<std::uint64_t>(widest_) >= kLargestCount) return nullptr;
    if (static_cast<std::size_t>(rows) >= tables_.size()) tables_.resize(static_cast<std::size_t>(rows) + 1);
    std::vector<std::uint64_t>& table = tables_[static_cast<std::size_t>(rows)];
    if (table.empty()) {
      for (const Footprint& column : columns_) {
        const auto count = static_cast<std::uint64_t>(rows) * static_cast<std::uint64_t>(column.last - column.first);
        table.push_back((std::uint64_t{1} << 32) / count + 1);
      }
    }
    return table.data();
  }

 private:
  static constexpr std::uint64_t kLargestCount = 4096;
  const std::vector<Footprint>& columns_;
  int widest_ = 0;
  std::vector<std::vector<std::uint64_t>> tables_;
};

class ScaleTranslateSource final : public ImageSource {
 public:
  ScaleTranslateSource(std::shared_ptr<const ImageSource> input, double sx, double sy, double tx, double ty)
      : input_(std::move(input)), sx_(sx), sy_(sy), tx_(tx), ty_(ty) {}

  Extent extent() const override {
    const Extent in = input_->extent();
    double left = sx_ * in.x + tx_, right = sx_ * (in.x + in.width) + tx_;
    double top = sy_ * in.y + ty_, bottom = sy_ * (in.y + in.height) + ty_;
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    const int x = static_cast<int>(std::lround(left)), y = static_cast<int>(std::lround(top));
    return {x, y, static_cast<int>(std::lround(right)) - x, static_cast<int>(std::lround(bottom)) - y};
  }

  // Each output row averages the input pixels under it, reading the input rows
  // in place when they lie in memory, otherwise one band of rows at a time: no
  // full-size intermediate.
  void renderArea(const Extent& area, const RowTarget& target) const override {
    const Extent in = input_->extent();
    if (area.isEmpty() || in.isEmpty()) return;
    std::vector<Footprint> columns(static_cast<std::size_t>(area.width));
    int bandLeft = in.x + in.width, bandRight = in.x;
    for (int i = 0; i < area.width; ++i) {
      columns[i] = footprint(area.x + i, sx_, tx_, in.x, in.x + in.width);
      bandLeft = std::min(bandLeft, columns[i].first);
      bandRight = std::max(bandRight, columns[i].last);
    }
    const int bandWidth = bandRight - bandLeft;
    const std::size_t bandStride = static_cast<std::size_t>(bandWidth) * 4;
    std::vector<std::uint8_t> band;
    std::vector<const std::uint8_t*> inputRows;
    Reciprocals reciprocals(columns);
    for (int row = 0; row < area.height; ++row) {
      const Footprint rows = footprint(area.y + row, sy_, ty_, in.y, in.y + in.height);
      const int bandHeight = rows.last - rows.first;
      // Where each input row's pixel bandLeft is.
      inputRows.clear();
      if (input_->pixelRow(rows.first) != nullptr) {
        for (int y = rows.first; y < rows.last; ++y) inputRows.push_back(input_->pixelRow(y) + (bandLeft - in.x) * 4);
      } else {
        band.resize(bandStride * static_cast<std::size_t>(bandHeight));
        input_->renderArea({bandLeft, rows.first, bandWidth, bandHeight}, RowTarget{band.data(), bandStride});
        for (int y = 0; y < bandHeight; ++y) inputRows.push_back(band.data() + static_cast<std::size_t>(y) * bandStride);
      }
      const std::uint64_t* reciprocal = reciprocals.forRows(bandHeight);
      std::uint8_t* out = target.firstRow + row * target.bytesPerRow;
      for (int i = 0; i < area.width; ++i, out += 4) {
        const int offset = (columns[i].first - bandLeft) * 4;
        const int width = columns[i].last - columns[i].first;
        PixelSum sum;
        for (const std::uint8_t* inputRow : inputRows) {
          const std::uint8_t* pixel = inputRow + offset;
          for (int x = 0; x < width; ++x, pixel += 4) sum.add(pixel);
        }
        const auto count = static_cast<std::uint32_t>(bandHeight * width);
        const std::array<std::uint32_t, 4> totals = sum.totals();
        for (int c = 0; c < 4; ++c) {
          const std::uint32_t rounded = totals[c] + count / 2;
          out[c] = static_cast<std::uint8_t>(reciprocal != nullptr ? (rounded * reciprocal[i]) >> 32 : rounded / count);
        }
      }
    }
  }

 private:
  std::shared_ptr<const ImageSource> input_;
  double sx_, sy_, tx_, ty_;
};

class CropSource final : public ImageSource {
 public:
  CropSource(std::shared_ptr<const ImageSource> input, const Extent& rect) : input_(std::move(input)), rect_(rect) {}

  Extent extent() const override { return input_->extent().intersected(rect_); }
  void renderArea(const Extent& area, const RowTarget& target) const override { input_->renderArea(area, target); }

 private:
  std::shared_ptr<const ImageSource> input_;
  Extent rect_;
};

}  // namespace

std::shared_ptr<const ImageSource> makeScaleTranslateSource(std::shared_ptr<const ImageSource> input, double sx,
                                                            double sy, double tx, double ty) {
  return std::make_shared<ScaleTranslateSource>(std::move(input), sx, sy, tx, ty);
}

std::shared_ptr<const ImageSource> makeCropSource(std::shared_ptr<const ImageSource> input, const Extent& rect) {
  return std::make_shared<CropSource>(std::move(input), rect);
}

}  // namespace tempello::imaging
