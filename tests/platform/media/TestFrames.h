#pragma once

#include "platform/imaging/PixelBuffer.h"

#include <QImage>
#include <QRect>
#include <QRgb>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace tempello::media::testing {

struct ColourArea {
  QRect area;
  QRgb colour;
};

// A BGRA buffer of one colour with the given areas painted over it.
imaging::PixelBufferPtr paintedFrame(int width, int height, QRgb background, const std::vector<ColourArea>& areas = {});
// A BGRA buffer of random grey noise, hard to compress.
imaging::PixelBufferPtr noiseFrame(int width, int height, std::uint32_t seed);

// A frame that shows its index: noise, hard to compress, with a flat grey
// square in the top-left corner whose level stands for the index (mod 40).
imaging::PixelBufferPtr indexedFrame(int width, int height, std::int64_t index);
// The index (mod 40) a decoded indexedFrame() shows, -1 if none.
int indexShownBy(const QImage& picture);

// The bytes of a file, for looking at its boxes.
std::string fileBytes(const std::filesystem::path& file);

}  // namespace tempello::media::testing
