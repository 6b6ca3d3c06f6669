#include "tests/platform/media/TestFrames.h"

#include <fstream>
#include <iterator>
#include <random>

namespace tempello::media::testing {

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

std::string fileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace tempello::media::testing
