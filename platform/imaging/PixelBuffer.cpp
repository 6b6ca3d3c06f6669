/*
 * Allocates the memory behind a picture, with padded rows, and frees it when the last shared owner
 * goes.
 */
#include "platform/imaging/PixelBuffer.h"

#include <cstdlib>

namespace tempello::imaging {

namespace {
constexpr std::size_t kRowAlignment = 64;
constexpr int kMaxSide = 1 << 15;
}  // namespace

// Memory from std::aligned_alloc has to go back through std::free, not delete[].
void PixelBuffer::FreeBytes::operator()(std::uint8_t* bytes) const { std::free(bytes); }

PixelBuffer::PixelBuffer(int width, int height, std::size_t bytesPerRow,
                         std::unique_ptr<std::uint8_t[], FreeBytes> bytes)
    : width_(width), height_(height), bytesPerRow_(bytesPerRow), bytes_(std::move(bytes)) {}

std::shared_ptr<PixelBuffer> PixelBuffer::create(int width, int height) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
  // Rounds up to whole alignment steps, so that each row starts aligned: 17 pixels take 68 bytes,
  // padded to 128.
  const std::size_t rowBytes = (static_cast<std::size_t>(width) * 4 + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
  auto* bytes = static_cast<std::uint8_t*>(std::aligned_alloc(kRowAlignment, rowBytes * static_cast<std::size_t>(height)));
  if (bytes == nullptr) return nullptr;
  // The constructor is private, which rules out std::make_shared.
  return std::shared_ptr<PixelBuffer>(
      new PixelBuffer(width, height, rowBytes, std::unique_ptr<std::uint8_t[], FreeBytes>(bytes)));
}

}  // namespace tempello::imaging
