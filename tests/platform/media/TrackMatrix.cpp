/*
 * Rewrites a movie file's track rotation in memory: it reads all bytes, finds the header, replaces
 * nine matrix entries at a computed offset and writes back the same number of bytes. Both refusals
 * come before the write, so a refused file stays untouched.
 */
#include "tests/platform/media/TrackMatrix.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

namespace tempello::media::testing {

namespace {

void putBigEndian(std::string& bytes, std::size_t at, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(bits >> (24 - 8 * i));
}

std::int32_t fixed16(double value) { return static_cast<std::int32_t>(std::lround(value * 65536)); }

}  // namespace

bool overwriteTrackRotation(const std::filesystem::path& file, double radians) {
  std::string bytes;
  {
    // The inner scope closes the input before the file is truncated below.
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::size_t type = bytes.find("tkhd");
  if (type == std::string::npos || type + 5 > bytes.size()) return false;
  // After the type: version and flags (4), times, track id and duration
  // (20, or 32 in version 1), reserved (8), layer, group, volume, reserved (8).
  const bool version1 = bytes[type + 4] == 1;
  const std::size_t matrix = type + 4 + 4 + (version1 ? 32 : 20) + 8 + 8;
  if (matrix + 36 > bytes.size()) return false;
  const double c = std::cos(radians), s = std::sin(radians);
  // At 90 degrees the first five entries are 0, 65536, 0, -65536, 0; the last is 1.0 with 30
  // fraction bits, not 16.
  const std::int32_t entries[9] = {fixed16(c), fixed16(s), 0, fixed16(-s), fixed16(c), 0, 0, 0, 1 << 30};
  for (int i = 0; i < 9; ++i) putBigEndian(bytes, matrix + 4 * i, entries[i]);
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return true;
}

}  // namespace tempello::media::testing
