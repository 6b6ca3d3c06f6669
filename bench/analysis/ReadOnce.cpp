#include "bench/analysis/ReadOnce.h"

#include <cstring>

namespace tempello::analysis::bench {

std::uint64_t readOnce(const imaging::PixelBuffer& frame) {
  const std::size_t rowBytes = static_cast<std::size_t>(frame.width()) * 4;
  std::uint64_t sum = 0;
  for (int y = 0; y < frame.height(); ++y) {
    const std::uint8_t* row = frame.row(y);
    std::size_t i = 0;
    for (; i + 8 <= rowBytes; i += 8) {
      std::uint64_t word;
      std::memcpy(&word, row + i, 8);
      sum += word;
    }
    for (; i < rowBytes; ++i) sum += row[i];
  }
  return sum;
}

}  // namespace tempello::analysis::bench
