#include "platform/imaging/RowAverager.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tempello::imaging {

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

namespace {

int widest(const std::vector<Footprint>& columns) {
  int widest = 0;
  for (const Footprint& column : columns) widest = std::max(widest, column.size());
  return widest;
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

// Adds up every pixel of every footprint, for footprints of any size.
class PixelwiseRowAverager final : public RowAverager {
 public:
  explicit PixelwiseRowAverager(std::vector<Footprint> columns)
      : columns_(std::move(columns)), widest_(widest(columns_)) {}

  void average(std::span<const std::uint8_t* const> rows, std::uint8_t* out) override {
    const std::uint64_t* reciprocal = reciprocalsFor(static_cast<int>(rows.size()));
    for (std::size_t i = 0; i < columns_.size(); ++i, out += 4) {
      const int offset = columns_[i].first * 4;
      const int width = columns_[i].size();
      PixelSum sum;
      for (const std::uint8_t* row : rows) {
        const std::uint8_t* pixel = row + offset;
        for (int x = 0; x < width; ++x, pixel += 4) sum.add(pixel);
      }
      const auto count = static_cast<std::uint32_t>(rows.size()) * static_cast<std::uint32_t>(width);
      const std::array<std::uint32_t, 4> totals = sum.totals();
      for (int c = 0; c < 4; ++c) {
        const std::uint32_t rounded = totals[c] + count / 2;
        out[c] = static_cast<std::uint8_t>(reciprocal != nullptr ? (rounded * reciprocal[i]) >> 32 : rounded / count);
      }
    }
  }

 private:
  // Division by a pixel count as a multiplication: for counts below 4096 and
  // sums of 8-bit values, (x · (⌊2³²/n⌋ + 1)) >> 32 equals ⌊x/n⌋ exactly. One
  // table per footprint height, made when first needed; none when some count
  // is too large for the exact multiplication.
  const std::uint64_t* reciprocalsFor(int rows) {
    constexpr std::uint64_t kLargestCount = 4096;
    if (static_cast<std::uint64_t>(rows) * static_cast<std::uint64_t>(widest_) >= kLargestCount) return nullptr;
    if (static_cast<std::size_t>(rows) >= reciprocals_.size()) reciprocals_.resize(static_cast<std::size_t>(rows) + 1);
    std::vector<std::uint64_t>& table = reciprocals_[static_cast<std::size_t>(rows)];
    if (table.empty()) {
      for (const Footprint& column : columns_) {
        const auto count = static_cast<std::uint64_t>(rows) * static_cast<std::uint64_t>(column.size());
        table.push_back((std::uint64_t{1} << 32) / count + 1);
      }
    }
    return table.data();
  }

  std::vector<Footprint> columns_;
  int widest_;
  std::vector<std::vector<std::uint64_t>> reciprocals_;
};

// The four 16-bit channel sums of one pixel or footprint, packed in a 64-bit
// word in memory order. Adding and subtracting words adds and subtracts the
// channels, as long as no channel's true result leaves 16 bits.
using PackedSums = std::uint64_t;
constexpr PackedSums kEachChannel = 0x0001000100010001;

// Sums the rows into one row of column sums, then takes each footprint's sum
// as the difference of two running totals of those: every input pixel is
// read once and added twice, whatever the footprints.
class SeparableRowAverager final : public RowAverager {
 public:
  // Footprints of at most kLargestCount pixels: 255 · 256 plus the rounding
  // half still fits 16 bits.
  static constexpr int kLargestCount = 256;

  explicit SeparableRowAverager(std::vector<Footprint> columns) : columns_(std::move(columns)) {
    int width = 0;
    for (const Footprint& column : columns_) width = std::max(width, column.last);
    rowSums_.resize(static_cast<std::size_t>(width) * 4);
    runningTotals_.resize(static_cast<std::size_t>(width) + 1);
    // Room for one more output, so that pairs of outputs can be divided at once.
    footprintSums_.resize(columns_.size() + 1);
  }

  void average(std::span<const std::uint8_t* const> rows, std::uint8_t* out) override {
    sumRows(rows);
    const std::size_t width = runningTotals_.size() - 1;
    PackedSums total = 0;
    for (std::size_t x = 0; x < width; ++x) {
      PackedSums column;
      std::memcpy(&column, &rowSums_[x * 4], sizeof column);
      runningTotals_[x] = total;
      total += column;
    }
    runningTotals_[width] = total;

    const Divisors& divisors = divisorsFor(rows.size());
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      footprintSums_[i] = runningTotals_[static_cast<std::size_t>(columns_[i].last)] -
                          runningTotals_[static_cast<std::size_t>(columns_[i].first)] + divisors.halves[i];
    }
    divide(divisors, out);
  }

 private:
  // Per output pixel, each repeated in the four channels' lanes: half the
  // footprint's pixel count (for rounding), the count, the count less one
  // and ⌊65536 / count⌋ (at most 65535), the multiplier whose high half is
  // the quotient or one less.
  struct Divisors {
    std::vector<PackedSums> halves, counts, countsLessOne, multipliers;
  };

  // rowSums_ = the sum of the rows, channel by channel (at most 256 rows of
  // 8-bit values fit 16 bits). Plain loops the compiler vectorises.
  void sumRows(std::span<const std::uint8_t* const> rows) {
    std::uint16_t* __restrict sums = rowSums_.data();
    const std::size_t bytes = rowSums_.size();
    std::size_t next = 0;
    if (rows.size() % 2 == 1) {
      const std::uint8_t* __restrict a = rows[next++];
      for (std::size_t i = 0; i < bytes; ++i) sums[i] = a[i];
    } else {
      std::fill(rowSums_.begin(), rowSums_.end(), 0);
    }
    for (; next < rows.size(); next += 2) {
      const std::uint8_t* __restrict a = rows[next];
      const std::uint8_t* __restrict b = rows[next + 1];
      for (std::size_t i = 0; i < bytes; ++i) sums[i] = static_cast<std::uint16_t>(sums[i] + a[i] + b[i]);
    }
  }

  const Divisors& divisorsFor(std::size_t rows) {
    if (rows >= divisors_.size()) divisors_.resize(rows + 1);
    Divisors& divisors = divisors_[rows];
    if (divisors.counts.empty()) {
      for (const Footprint& column : columns_) {
        const auto count = static_cast<PackedSums>(rows) * static_cast<PackedSums>(column.size());
        divisors.halves.push_back(count / 2 * kEachChannel);
        divisors.counts.push_back(count * kEachChannel);
        divisors.countsLessOne.push_back((count - 1) * kEachChannel);
        divisors.multipliers.push_back(std::min<PackedSums>(65536 / count, 65535) * kEachChannel);
      }
      for (std::vector<PackedSums>* table :
           {&divisors.halves, &divisors.counts, &divisors.countsLessOne, &divisors.multipliers}) {
        table->push_back(table->empty() ? 0 : table->back());  // the spare output's
      }
    }
    return divisors;
  }

#if defined(__SSE2__)
  // Two outputs at a time: q = the high half of sum · multiplier, then one
  // more where sum - q · count still reaches count.
  void divide(const Divisors& divisors, std::uint8_t* out) const {
    const auto load = [](const PackedSums* pair) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(pair)); };
    for (std::size_t i = 0; i < columns_.size(); i += 2) {
      const __m128i sums = load(&footprintSums_[i]);
      __m128i quotients = _mm_mulhi_epu16(sums, load(&divisors.multipliers[i]));
      const __m128i remainders = _mm_sub_epi16(sums, _mm_mullo_epi16(quotients, load(&divisors.counts[i])));
      quotients = _mm_sub_epi16(quotients, _mm_cmpgt_epi16(remainders, load(&divisors.countsLessOne[i])));
      const __m128i bytes = _mm_packus_epi16(quotients, quotients);
      if (i + 1 < columns_.size()) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i * 4), bytes);
      } else {
        const auto pixel = static_cast<std::uint32_t>(_mm_cvtsi128_si32(bytes));
        std::memcpy(out + i * 4, &pixel, 4);
      }
    }
  }
#else
  void divide(const Divisors& divisors, std::uint8_t* out) const {
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      std::array<std::uint16_t, 4> sums;
      std::memcpy(sums.data(), &footprintSums_[i], 8);
      const auto count = static_cast<std::uint16_t>(divisors.counts[i]);
      for (int c = 0; c < 4; ++c) out[i * 4 + c] = static_cast<std::uint8_t>(sums[c] / count);
    }
  }
#endif

  std::vector<Footprint> columns_;
  std::vector<std::uint16_t> rowSums_;
  std::vector<PackedSums> runningTotals_;
  std::vector<PackedSums> footprintSums_;
  std::vector<Divisors> divisors_;  // by row count
};

}  // namespace

std::unique_ptr<RowAverager> makeRowAverager(std::vector<Footprint> columns, int tallest) {
  if (static_cast<long long>(tallest) * widest(columns) <= SeparableRowAverager::kLargestCount) {
    return std::make_unique<SeparableRowAverager>(std::move(columns));
  }
  return makePixelwiseRowAverager(std::move(columns));
}

std::unique_ptr<RowAverager> makePixelwiseRowAverager(std::vector<Footprint> columns) {
  return std::make_unique<PixelwiseRowAverager>(std::move(columns));
}

}  // namespace tempello::imaging
