/*
 * Builds synthetic pictures for the movie tests and reads results back. Painted areas serve colour
 * and geometry checks, while seeded noise gives repeatable detail. An indexed frame is noise with
 * a flat grey corner square whose level encodes its number, which can be read again from the
 * decoded picture.
 */
#include "tests/platform/media/TestFrames.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

namespace tempello::media::testing {

// Where areas overlap, the last one in the list wins. Bytes are stored blue, green, red, then
// opaque alpha.
imaging::PixelBufferPtr paintedFrame(int width, int height, QRgb background, const std::vector<ColourArea>& areas) {
  auto buffer = imaging::PixelBuffer::create(width, height);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* pixel = buffer->row(y);
    for (int x = 0; x < width; ++x, pixel += 4) {
      QRgb colour = background;
      for (const ColourArea& painted : areas) {
        if (painted.area.contains(x, y)) colour = painted.colour;
      }
      pixel[0] = static_cast<std::uint8_t>(qBlue(colour));
      pixel[1] = static_cast<std::uint8_t>(qGreen(colour));
      pixel[2] = static_cast<std::uint8_t>(qRed(colour));
      pixel[3] = 255;
    }
  }
  return buffer;
}

// The same seed repeats the same picture; seeds 0 and 1 coincide, since this generator replaces a
// zero state with 1.
imaging::PixelBufferPtr noiseFrame(int width, int height, std::uint32_t seed) {
  auto buffer = imaging::PixelBuffer::create(width, height);
  std::minstd_rand random(seed);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* pixel = buffer->row(y);
    for (int x = 0; x < width; ++x, pixel += 4) {
      const auto grey = static_cast<std::uint8_t>(random());
      pixel[0] = pixel[1] = pixel[2] = grey;
      pixel[3] = 255;
    }
  }
  return buffer;
}

namespace {
constexpr int kIndexLevels = 40;
// Levels run from 20 to 215 and repeat after 40 indices: 0 and 40 both give 20.
int levelOf(std::int64_t index) { return 20 + 5 * static_cast<int>(index % kIndexLevels); }
int squareSide(int width, int height) { return std::min(width, height) / 4; }
}  // namespace

imaging::PixelBufferPtr indexedFrame(int width, int height, std::int64_t index) {
  // The + 1 keeps indices 0 and 1 from sharing their noise.
  auto buffer = noiseFrame(width, height, static_cast<std::uint32_t>(index) + 1);
  const int side = squareSide(width, height);
  const auto level = static_cast<std::uint8_t>(levelOf(index));
  for (int y = 0; y < side; ++y) {
    std::uint8_t* pixel = buffer->row(y);
    for (int x = 0; x < side; ++x, pixel += 4) pixel[0] = pixel[1] = pixel[2] = level;
  }
  return buffer;
}

// Samples the square's centre, away from its noisy surroundings. Grey 48 gives index 6 (level 50);
// 17 is 3 off level 20, so -1.
int indexShownBy(const QImage& picture) {
  if (picture.isNull()) return -1;
  const int side = squareSide(picture.width(), picture.height());
  const int grey = qGreen(picture.pixel(side / 2, side / 2));
  const int index = (grey - 20 + 2) / 5;  // levels 5 apart: 2 either side still reads
  return std::abs(grey - levelOf(index)) <= 2 && index >= 0 && index < kIndexLevels ? index : -1;
}

// A file that cannot be opened reads as empty.
std::string fileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace tempello::media::testing
