#include "platform/capture/sim/SensorResponse.h"

#include "platform/capture/sim/VectorBuilds.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace tempello::capture {

namespace {

using Table = std::array<std::uint8_t, 256>;

constexpr Table tableFor(double multiplier) {
  Table table{};
  for (int v = 0; v < 256; ++v) table[v] = static_cast<std::uint8_t>(std::clamp(v * multiplier + 0.5, 0.0, 255.0));
  return table;
}

// The frame as drawn: nothing to do.
constexpr Table kIdentity = tableFor(1);

void applyTables(const Table& blue, const Table& green, const Table& red, imaging::PixelBuffer& frame) {
  for (int y = 0; y < frame.height(); ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(frame.row(y));
    for (int x = 0; x < frame.width(); ++x) {
      const std::uint32_t p = row[x];
      row[x] = (p & 0xFF000000u) | std::uint32_t{red[p >> 16 & 0xFF]} << 16 | std::uint32_t{green[p >> 8 & 0xFF]} << 8 |
               blue[p & 0xFF];
    }
  }
}

// Average over a window of 2 × radius + 1, rounded to nearest, in single
// precision so that it vectorises: the exact quotient lies at least half a
// window's reciprocal away from a rounding edge, far more than the float error
// for any window under 8000 pixels.
struct WindowMean {
  explicit WindowMean(int radius) : offset(static_cast<float>(radius) + 0.5f), reciprocal(1.0f / (2 * radius + 1)) {}
  std::uint8_t operator()(std::uint32_t sum) const {
    return static_cast<std::uint8_t>(static_cast<std::int32_t>((static_cast<float>(sum) + offset) * reciprocal));
  }
  float offset;
  float reciprocal;
};

// Box blur of one row from `in` to `out`, edges repeated, as differences of
// the row's running sums: the sums are one pass of additions, the means a
// second pass with no dependency from pixel to pixel, so that it vectorises.
// Inlined into each build of boxBlur, so that it gets that build's lanes.
[[gnu::always_inline]] inline void blurRow(const std::uint8_t* in, std::uint8_t* out, int width, int radius,
                                           std::uint32_t* sums) {
  const WindowMean mean(radius);
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
  const std::size_t windowBytes = static_cast<std::size_t>(2 * radius + 1) * 4;
  // The four channels of a pixel as the lanes of one vector, kept in a register.
  typedef std::uint32_t Channels __attribute__((vector_size(16)));
  const Channels shifts{0, 8, 16, 24};
  // sums[i]: for the row with its edge pixels repeated `radius` + 1 times on
  // either side, the sum of the bytes of the same channel before byte i.
  Channels running{};
  std::uint32_t* next = sums;
  std::memcpy(next, &running, sizeof running);
  auto add = [&](const std::uint8_t* bytes) {
    std::uint32_t pixel;
    std::memcpy(&pixel, bytes, 4);
    running += (Channels{} + pixel) >> shifts & 0xFF;
    next += 4;
    std::memcpy(next, &running, sizeof running);
  };
  for (int x = 0; x <= radius; ++x) add(in);
  for (int x = 0; x < width; ++x) add(in + x * 4);
  for (int x = 0; x <= radius; ++x) add(in + rowBytes - 4);
  // The window of pixel x covers extended pixels x + 1 to x + 2 × radius + 1.
  for (std::size_t i = 0; i < rowBytes; ++i) out[i] = mean(sums[i + 4 + windowBytes] - sums[i + 4]);
}

// One box blur, along the rows and then down the columns, edges repeated. Rows
// are blurred into a ring holding the 2 × radius + 2 rows the running column
// sums still need, just before the column pass reaches them, so that the frame
// is read and written once and the ring stays in the cache.
TEMPELLO_ALSO_FOR_AVX2 void boxBlur(imaging::PixelBuffer& frame, int radius, BlurScratch& scratch) {
  const int width = frame.width(), height = frame.height();
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
  const WindowMean mean(radius);
  const int ringRows = 2 * radius + 2;
  scratch.rows.resize(rowBytes * static_cast<std::size_t>(ringRows));
  scratch.rowSums.resize(rowBytes + static_cast<std::size_t>(2 * radius + 3) * 4);
  scratch.columnSums.assign(rowBytes, 0);
  std::uint32_t* sums = scratch.columnSums.data();
  int lastBlurred = -1;
  // Row y blurred along, from the ring; rows beyond the edges repeat the edge rows.
  auto blurred = [&](int y) {
    y = std::clamp(y, 0, height - 1);
    for (; lastBlurred < y; ++lastBlurred) {
      const int next = lastBlurred + 1;
      blurRow(frame.row(next), scratch.rows.data() + rowBytes * static_cast<std::size_t>(next % ringRows), width,
              radius, scratch.rowSums.data());
    }
    return static_cast<const std::uint8_t*>(scratch.rows.data() + rowBytes * static_cast<std::size_t>(y % ringRows));
  };
  for (int y = -radius - 1; y < radius; ++y) {
    const std::uint8_t* in = blurred(y);
    for (std::size_t i = 0; i < rowBytes; ++i) sums[i] += in[i];
  }
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* entering = blurred(y + radius);
    const std::uint8_t* leaving = blurred(y - radius - 1);
    std::uint8_t* out = frame.row(y);  // already blurred into the ring
    for (std::size_t i = 0; i < rowBytes; ++i) {
      sums[i] += entering[i] - leaving[i];
      out[i] = mean(sums[i]);
    }
  }
}

}  // namespace

void applySensorResponse(const SensorResponse& response, imaging::PixelBuffer& frame, BlurScratch& scratch) {
  const Table blue = tableFor(response.exposure * response.blue);
  const Table green = tableFor(response.exposure * response.green);
  const Table red = tableFor(response.exposure * response.red);
  if (blue != kIdentity || green != kIdentity || red != kIdentity) applyTables(blue, green, red, frame);
  if (response.blurRadius <= 0) return;
  boxBlur(frame, response.blurRadius, scratch);
  boxBlur(frame, response.blurRadius, scratch);
}

}  // namespace tempello::capture
