#include "platform/imaging/RowAverager.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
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

using Rows = std::span<const std::uint8_t* const>;

// Each of the column steps below fills totals[x] with the sum of the rows'
// columns 0 to x - 1, for every x up to totals.size() - 1.

// Plain loops the compiler vectorises for any processor: the rows added into
// one row of 16-bit sums, then the running totals column by column.
void columnTotalsPortable(Rows rows, std::span<PackedSums> totals, std::vector<std::uint16_t>& scratch) {
  const std::size_t bytes = (totals.size() - 1) * 4;
  scratch.assign(bytes, 0);
  std::uint16_t* __restrict sums = scratch.data();
  for (const std::uint8_t* row : rows) {
    const std::uint8_t* __restrict pixels = row;
    for (std::size_t i = 0; i < bytes; ++i) sums[i] = static_cast<std::uint16_t>(sums[i] + pixels[i]);
  }
  PackedSums total = totals[0] = 0;
  for (std::size_t x = 0; x + 1 < totals.size(); ++x) {
    PackedSums column;
    std::memcpy(&column, sums + x * 4, sizeof column);
    totals[x + 1] = total += column;
  }
}

#if defined(__SSE2__)
// Column x of the rows, summed channel by channel (at most 256 rows of 8-bit
// values fit 16 bits).
PackedSums columnSum(Rows rows, std::size_t x) {
  std::array<std::uint16_t, 4> sums{};
  for (const std::uint8_t* row : rows) {
    for (std::size_t c = 0; c < 4; ++c) sums[c] = static_cast<std::uint16_t>(sums[c] + row[x * 4 + c]);
  }
  PackedSums packed;
  std::memcpy(&packed, sums.data(), sizeof packed);
  return packed;
}

// The totals after column `x` on, one column at a time, from totals[x].
void finishColumnTotals(Rows rows, std::span<PackedSums> totals, std::size_t x) {
  PackedSums total = totals[x];
  for (; x + 1 < totals.size(); ++x) totals[x + 1] = total += columnSum(rows, x);
}

// How far ahead the column loops ask for each row's bytes: the several rows
// then stream in from memory at once (measured best of 256 to 4096 bytes).
constexpr std::size_t kPrefetchAhead = 1024;

// Four columns at a time: their sums stay in registers while the rows are
// added, then become running totals with two shifts and a carry.
void columnTotalsSse2(Rows rows, std::span<PackedSums> totals) {
  const std::size_t width = totals.size() - 1;
  totals[0] = 0;
  const __m128i zero = _mm_setzero_si128();
  __m128i carried = zero;  // the total left of the four columns, in both lanes
  const auto store = [&](std::size_t x, __m128i pair) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&totals[x]), pair);
  };
  std::size_t x = 0;
  for (; x + 4 <= width; x += 4) {
    __m128i left = zero, right = zero;  // columns x, x + 1 and x + 2, x + 3
    for (const std::uint8_t* row : rows) {
      _mm_prefetch(reinterpret_cast<const char*>(row + x * 4 + kPrefetchAhead), _MM_HINT_T0);
      const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x * 4));
      left = _mm_add_epi16(left, _mm_unpacklo_epi8(pixels, zero));
      right = _mm_add_epi16(right, _mm_unpackhi_epi8(pixels, zero));
    }
    left = _mm_add_epi64(left, _mm_slli_si128(left, 8));          // x, x..x+1
    right = _mm_add_epi64(right, _mm_slli_si128(right, 8));       // x+2, x+2..x+3
    right = _mm_add_epi64(right, _mm_shuffle_epi32(left, 0xEE));  // x..x+2, x..x+3
    store(x + 1, _mm_add_epi64(left, carried));
    store(x + 3, _mm_add_epi64(right, carried));
    carried = _mm_add_epi64(carried, _mm_shuffle_epi32(right, 0xEE));
  }
  finishColumnTotals(rows, totals, x);
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
#define TEMPELLO_AVX2 __attribute__((target("avx2")))

// Running totals across the four columns of `sums`.
TEMPELLO_AVX2 inline __m256i accumulatedAvx2(__m256i sums) {
  const __m256i zero = _mm256_setzero_si256();
  sums = _mm256_add_epi64(sums, _mm256_slli_si256(sums, 8));  // x, x..x+1 | x+2, x+2..x+3
  // 0, 0 | x..x+1, x..x+1
  const __m256i lowPair = _mm256_shuffle_epi32(_mm256_permute2x128_si256(sums, zero, 0x02), 0xEE);
  return _mm256_add_epi64(sums, lowPair);
}

TEMPELLO_AVX2 inline __m256i widenedAvx2(const std::uint8_t* pixels) {
  return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels)));
}

// Eight columns at a time, each row's pixels widened as they are loaded.
TEMPELLO_AVX2 void columnTotalsAvx2(Rows rows, std::span<PackedSums> totals) {
  const std::size_t width = totals.size() - 1;
  totals[0] = 0;
  const __m256i zero = _mm256_setzero_si256();
  __m256i carried = zero;  // the total left of the eight columns, in every lane
  std::size_t x = 0;
  for (; x + 8 <= width; x += 8) {
    __m256i left = zero, right = zero;  // columns x to x + 3 and x + 4 to x + 7
    for (const std::uint8_t* row : rows) {
      _mm_prefetch(reinterpret_cast<const char*>(row + x * 4 + kPrefetchAhead), _MM_HINT_T0);
      left = _mm256_add_epi16(left, widenedAvx2(row + x * 4));
      right = _mm256_add_epi16(right, widenedAvx2(row + x * 4 + 16));
    }
    left = accumulatedAvx2(left);
    right = _mm256_add_epi64(accumulatedAvx2(right), _mm256_permute4x64_epi64(left, 0xFF));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(&totals[x + 1]), _mm256_add_epi64(left, carried));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(&totals[x + 5]), _mm256_add_epi64(right, carried));
    carried = _mm256_add_epi64(carried, _mm256_permute4x64_epi64(right, 0xFF));
  }
  finishColumnTotals(rows, totals, x);
}

// The running totals at four columns, one a lane.
TEMPELLO_AVX2 inline __m256i totalsAtAvx2(const PackedSums* totals, int a, int b, int c, int d) {
  const auto at = [totals](int x) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(totals + x)); };
  return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_unpacklo_epi64(at(a), at(b))),
                                 _mm_unpacklo_epi64(at(c), at(d)), 1);
}

TEMPELLO_AVX2 inline __m256i loadAvx2(const PackedSums* four) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(four));
}
#endif

// Sums the rows column by column, keeping running totals of the column sums
// from the left; each footprint's sum is then the difference of two totals:
// every pixel of the rows is read and added once, and each output costs one
// subtraction and one division, whatever the size of its footprint.
class SeparableRowAverager final : public RowAverager {
 public:
  // Footprints of at most kLargestCount pixels: 255 · 256 plus the rounding
  // half still fits 16 bits.
  static constexpr int kLargestCount = 256;

  SeparableRowAverager(std::vector<Footprint> columns, VectorBuild build)
      : build_(runs(build) ? build : VectorBuild::portable), columns_(std::move(columns)), outputs_(columns_.size()) {
    int width = 0;
    for (const Footprint& column : columns_) width = std::max(width, column.last);
    runningTotals_.resize(static_cast<std::size_t>(width) + 1);
    // Spares, so that outputs go in fours.
    while (columns_.size() % 4 != 0) columns_.push_back(columns_.back());
  }

  void average(std::span<const std::uint8_t* const> rows, std::uint8_t* out) override {
    const Divisors& divisors = divisorsFor(rows.size());
    switch (build_) {
#if defined(__x86_64__) && defined(__GNUC__)
      case VectorBuild::avx2:
        columnTotalsAvx2(rows, runningTotals_);
        divideAvx2(divisors, out);
        return;
#endif
#if defined(__SSE2__)
      case VectorBuild::sse2:
        columnTotalsSse2(rows, runningTotals_);
        divideSse2(divisors, out);
        return;
#endif
      default:
        columnTotalsPortable(rows, runningTotals_, rowSums_);
        dividePortable(divisors, out);
    }
  }

 private:
  // Per output pixel, each repeated in the four channels' lanes: half the
  // footprint's pixel count (for rounding), the count, the count less one
  // and ⌊65536 / count⌋ (at most 65535), the multiplier whose high half is
  // the quotient or one less. For the portable build, ⌊2³²/count⌋ + 1, whose
  // product with a sum of 8-bit values shifted down by 32 is the exact
  // quotient (as in the pixel-by-pixel averager).
  struct Divisors {
    std::vector<PackedSums> halves, counts, countsLessOne, multipliers;
    std::vector<std::uint64_t> reciprocals;
  };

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
        divisors.reciprocals.push_back((std::uint64_t{1} << 32) / count + 1);
      }
    }
    return divisors;
  }

#if defined(__SSE2__)
  // Two outputs at a time: the footprints' sums from the running totals,
  // then q = the high half of sum · multiplier, plus one where sum - q · count
  // still reaches count.
  void divideSse2(const Divisors& divisors, std::uint8_t* out) const {
    // Locals, so that the stores to `out` need not reload them.
    const Footprint* const columns = columns_.data();
    const PackedSums* const totals = runningTotals_.data();
    const PackedSums* const halves = divisors.halves.data();
    const PackedSums* const multipliers = divisors.multipliers.data();
    const PackedSums* const counts = divisors.counts.data();
    const PackedSums* const countsLessOne = divisors.countsLessOne.data();
    const std::size_t outputs = outputs_;
    const auto load = [](const PackedSums* pair) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(pair)); };
    const auto totalAt = [totals](int x) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(totals + x)); };
    for (std::size_t i = 0; i < outputs; i += 2) {
      const __m128i lasts = _mm_unpacklo_epi64(totalAt(columns[i].last), totalAt(columns[i + 1].last));
      const __m128i firsts = _mm_unpacklo_epi64(totalAt(columns[i].first), totalAt(columns[i + 1].first));
      const __m128i sums = _mm_add_epi16(_mm_sub_epi64(lasts, firsts), load(halves + i));
      __m128i quotients = _mm_mulhi_epu16(sums, load(multipliers + i));
      const __m128i remainders = _mm_sub_epi16(sums, _mm_mullo_epi16(quotients, load(counts + i)));
      quotients = _mm_sub_epi16(quotients, _mm_cmpgt_epi16(remainders, load(countsLessOne + i)));
      const __m128i bytes = _mm_packus_epi16(quotients, quotients);
      if (i + 1 < outputs) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i * 4), bytes);
      } else {
        const auto pixel = static_cast<std::uint32_t>(_mm_cvtsi128_si32(bytes));
        std::memcpy(out + i * 4, &pixel, 4);
      }
    }
  }
#endif

#if defined(__x86_64__) && defined(__GNUC__)
  // As divideSse2, four outputs at a time.
  TEMPELLO_AVX2 void divideAvx2(const Divisors& divisors, std::uint8_t* out) const {
    const Footprint* const columns = columns_.data();
    const PackedSums* const totals = runningTotals_.data();
    const PackedSums* const halves = divisors.halves.data();
    const PackedSums* const multipliers = divisors.multipliers.data();
    const PackedSums* const counts = divisors.counts.data();
    const PackedSums* const countsLessOne = divisors.countsLessOne.data();
    const std::size_t outputs = outputs_;
    for (std::size_t i = 0; i < outputs; i += 4) {
      const Footprint* four = columns + i;
      const __m256i lasts = totalsAtAvx2(totals, four[0].last, four[1].last, four[2].last, four[3].last);
      const __m256i firsts = totalsAtAvx2(totals, four[0].first, four[1].first, four[2].first, four[3].first);
      const __m256i sums = _mm256_add_epi16(_mm256_sub_epi64(lasts, firsts), loadAvx2(halves + i));
      __m256i quotients = _mm256_mulhi_epu16(sums, loadAvx2(multipliers + i));
      const __m256i remainders = _mm256_sub_epi16(sums, _mm256_mullo_epi16(quotients, loadAvx2(counts + i)));
      quotients = _mm256_sub_epi16(quotients, _mm256_cmpgt_epi16(remainders, loadAvx2(countsLessOne + i)));
      // The packed bytes of each 128-bit half, brought together.
      const __m128i bytes =
          _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packus_epi16(quotients, quotients), 0x08));
      if (i + 4 <= outputs) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i * 4), bytes);
      } else {
        std::array<std::uint8_t, 16> last;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(last.data()), bytes);
        std::memcpy(out + i * 4, last.data(), (outputs - i) * 4);
      }
    }
  }
#endif

  // Output by output, channel by channel.
  void dividePortable(const Divisors& divisors, std::uint8_t* out) const {
    for (std::size_t i = 0; i < outputs_; ++i) {
      const PackedSums packed = runningTotals_[static_cast<std::size_t>(columns_[i].last)] -
                                runningTotals_[static_cast<std::size_t>(columns_[i].first)] + divisors.halves[i];
      std::array<std::uint16_t, 4> sums;
      std::memcpy(sums.data(), &packed, sizeof packed);
      for (int c = 0; c < 4; ++c) out[i * 4 + c] = static_cast<std::uint8_t>((sums[c] * divisors.reciprocals[i]) >> 32);
    }
  }

  const VectorBuild build_;
  std::vector<Footprint> columns_;
  std::size_t outputs_;
  std::vector<PackedSums> runningTotals_;
  std::vector<std::uint16_t> rowSums_;  // the portable build's
  std::vector<Divisors> divisors_;  // by row count
};

}  // namespace

#if defined(__x86_64__) && defined(__GNUC__)
#undef TEMPELLO_AVX2
#endif

bool runs(VectorBuild build) {
  switch (build) {
    case VectorBuild::portable:
      return true;
    case VectorBuild::sse2:
#if defined(__SSE2__)
      return true;
#else
      return false;
#endif
    case VectorBuild::avx2:
#if defined(__x86_64__) && defined(__GNUC__)
      return __builtin_cpu_supports("avx2");
#else
      return false;
#endif
  }
  return false;
}

std::unique_ptr<RowAverager> makeRowAverager(std::vector<Footprint> columns, int tallest) {
  if (static_cast<long long>(tallest) * widest(columns) <= SeparableRowAverager::kLargestCount) {
    static const VectorBuild best = runs(VectorBuild::avx2) ? VectorBuild::avx2
                                    : runs(VectorBuild::sse2) ? VectorBuild::sse2
                                                              : VectorBuild::portable;
    return makeSeparableRowAverager(std::move(columns), best);
  }
  return makePixelwiseRowAverager(std::move(columns));
}

std::unique_ptr<RowAverager> makeSeparableRowAverager(std::vector<Footprint> columns, VectorBuild build) {
  return std::make_unique<SeparableRowAverager>(std::move(columns), build);
}

std::unique_ptr<RowAverager> makePixelwiseRowAverager(std::vector<Footprint> columns) {
  return std::make_unique<PixelwiseRowAverager>(std::move(columns));
}

}  // namespace tempello::imaging
