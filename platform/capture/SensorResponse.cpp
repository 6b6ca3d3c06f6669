/*
 * Brightens, tints and defocuses a drawn frame in place. Each colour byte first goes through a
 * table for its channel; then, for a positive radius, the frame gets two box blurs, each along the
 * rows and then down the columns. The blurs keep running sums, adding the pixel that enters the
 * window and taking off the one that leaves, so the work per pixel does not depend on the radius.
 */
#include "platform/capture/SensorResponse.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace tempello::capture {

namespace {

using Table = std::array<std::uint8_t, 256>;

// Rounds to nearest and clips at white: with multiplier 2, 100 becomes 200 and 128 becomes 255.
Table tableFor(double multiplier) {
  Table table{};
  for (int v = 0; v < 256; ++v) table[v] = static_cast<std::uint8_t>(std::clamp(v * multiplier + 0.5, 0.0, 255.0));
  return table;
}

// Average over a window of 2 × radius + 1, rounded to nearest, as a
// fixed-point multiply: exact for every sum of 8-bit values.
struct WindowMean {
  // For radius 1 the window is 3 and the reciprocal 1431655766, which is 2^32 / 3 rounded up; a
  // sum of 5 gives (5 + 1) × that >> 32 = 2, and a sum of 4 gives 1.
  explicit WindowMean(int radius)
      : window(static_cast<std::uint64_t>(2 * radius + 1)), reciprocal(((1ull << 32) + window - 1) / window) {}
  std::uint8_t operator()(std::uint32_t sum) const {
    return static_cast<std::uint8_t>(((sum + window / 2) * reciprocal) >> 32);
  }
  // Declared before reciprocal, whose initialiser reads it: members are initialised in this order.
  std::uint64_t window;
  std::uint64_t reciprocal;
};

// Running-sum box blur along each row, edges repeated.
void blurRows(imaging::PixelBuffer& frame, int radius, std::vector<std::uint8_t>& line) {
  const int width = frame.width();
  const WindowMean mean(radius);
  // The row with its edge pixels repeated `radius` + 1 times on either side.
  line.resize(static_cast<std::size_t>(width + 2 * radius + 2) * 4);
  for (int y = 0; y < frame.height(); ++y) {
    std::uint8_t* row = frame.row(y);
    for (int x = -radius - 1; x <= width + radius; ++x) {
      std::copy_n(row + std::clamp(x, 0, width - 1) * 4, 4, line.data() + (x + radius + 1) * 4);
    }
    const std::uint8_t* centre = line.data() + (radius + 1) * 4;
    std::uint32_t b = 0, g = 0, r = 0;
    // Primes the sums for the window centred on x = -1, so that the first step below adds pixel
    // `radius` and drops pixel -radius - 1. With radius 1 and a row of 10, 20, 30 the sum starts
    // at 30, then becomes 40 and gives 13.
    for (int x = -radius - 1; x < radius; ++x) {
      b += centre[x * 4];
      g += centre[x * 4 + 1];
      r += centre[x * 4 + 2];
    }
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* entering = centre + (x + radius) * 4;
      const std::uint8_t* leaving = centre + (x - radius - 1) * 4;
      // A difference may be negative; unsigned wrap-around still leaves the right sum.
      b += entering[0] - leaving[0];
      g += entering[1] - leaving[1];
      r += entering[2] - leaving[2];
      row[x * 4] = mean(b);
      row[x * 4 + 1] = mean(g);
      row[x * 4 + 2] = mean(r);
    }
  }
}

// Running-sum box blur down each column, a whole row at a time so that memory
// is read in order; edges repeated.
void blurColumns(imaging::PixelBuffer& frame, int radius, std::vector<std::uint8_t>& copy) {
  const int width = frame.width(), height = frame.height();
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
  const WindowMean mean(radius);
  copy.resize(rowBytes * static_cast<std::size_t>(height));
  // Rows already overwritten are needed again when they leave the window, so the sums read from a
  // copy.
  for (int y = 0; y < height; ++y) std::copy_n(frame.row(y), rowBytes, copy.data() + rowBytes * y);
  auto source = [&](int y) { return copy.data() + rowBytes * std::clamp(y, 0, height - 1); };
  std::vector<std::uint32_t> sums(rowBytes, 0);
  for (int y = -radius - 1; y < radius; ++y) {
    const std::uint8_t* in = source(y);
    for (std::size_t i = 0; i < rowBytes; ++i) sums[i] += in[i];
  }
  for (int y = 0; y < height; ++y) {
    std::uint8_t* out = frame.row(y);
    const std::uint8_t* entering = source(y + radius);
    const std::uint8_t* leaving = source(y - radius - 1);
    for (std::size_t i = 0; i < rowBytes; ++i) sums[i] += entering[i] - leaving[i];
    for (std::size_t i = 0; i < rowBytes; i += 4) {  // alpha stays opaque
      out[i] = mean(sums[i]);
      out[i + 1] = mean(sums[i + 1]);
      out[i + 2] = mean(sums[i + 2]);
    }
  }
}

void boxBlur(imaging::PixelBuffer& frame, int radius) {
  std::vector<std::uint8_t> scratch;
  blurRows(frame, radius, scratch);
  blurColumns(frame, radius, scratch);
}

}  // namespace

void applySensorResponse(const SensorResponse& response, imaging::PixelBuffer& frame) {
  const Table blue = tableFor(response.exposure * response.blue);
  const Table green = tableFor(response.exposure * response.green);
  const Table red = tableFor(response.exposure * response.red);
  for (int y = 0; y < frame.height(); ++y) {
    std::uint8_t* p = frame.row(y);
    for (int x = 0; x < frame.width(); ++x, p += 4) {
      p[0] = blue[p[0]];
      p[1] = green[p[1]];
      p[2] = red[p[2]];
    }
  }
  if (response.blurRadius <= 0) return;
  // Two boxes in a row weight the pixels like a tent that reaches twice the radius.
  boxBlur(frame, response.blurRadius);
  boxBlur(frame, response.blurRadius);
}

}  // namespace tempello::capture
