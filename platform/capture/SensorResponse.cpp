#include "platform/capture/SensorResponse.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace tempello::capture {

namespace {

using Table = std::array<std::uint8_t, 256>;

Table tableFor(double multiplier) {
  Table table{};
  for (int v = 0; v < 256; ++v) table[v] = static_cast<std::uint8_t>(std::clamp(v * multiplier + 0.5, 0.0, 255.0));
  return table;
}

// Running-sum box blur of `count` pixels spaced `stride` bytes apart, edges repeated.
void blurLine(std::uint8_t* line, int count, std::size_t stride, int radius, std::vector<std::uint8_t>& copy) {
  copy.resize(static_cast<std::size_t>(count) * 4);
  for (int i = 0; i < count; ++i) std::copy_n(line + i * stride, 4, copy.data() + i * 4);
  const int window = 2 * radius + 1;
  for (int channel = 0; channel < 3; ++channel) {
    auto at = [&](int i) { return static_cast<int>(copy[std::clamp(i, 0, count - 1) * 4 + channel]); };
    int sum = 0;
    for (int i = -radius; i <= radius; ++i) sum += at(i);
    for (int i = 0; i < count; ++i) {
      line[i * stride + channel] = static_cast<std::uint8_t>(sum / window);
      sum += at(i + radius + 1) - at(i - radius);
    }
  }
}

void boxBlur(imaging::PixelBuffer& frame, int radius) {
  std::vector<std::uint8_t> copy;
  for (int y = 0; y < frame.height(); ++y) blurLine(frame.row(y), frame.width(), 4, radius, copy);
  for (int x = 0; x < frame.width(); ++x) blurLine(frame.data() + x * 4, frame.height(), frame.bytesPerRow(), radius, copy);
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
  boxBlur(frame, response.blurRadius);
  boxBlur(frame, response.blurRadius);
}

}  // namespace tempello::capture
