#include "platform/compute/Texture.h"

#include <cstdlib>

namespace tempello::compute {

namespace {
constexpr std::size_t kRowAlignment = 64;
constexpr int kMaxSide = 1 << 15;
}  // namespace

std::size_t bytesPerPixel(PixelFormat format) {
  switch (format) {
    case PixelFormat::bgra8Unorm: return 4;
    case PixelFormat::rgba16Float: return 8;
    case PixelFormat::rgba32Float: return 16;
  }
  return 0;
}

Texture::Texture(PixelFormat format, int width, int height, std::uint8_t* data, std::size_t bytesPerRow,
                 std::shared_ptr<const void> owner)
    : format_(format), width_(width), height_(height), data_(data), bytesPerRow_(bytesPerRow),
      owner_(std::move(owner)) {}

std::shared_ptr<Texture> Texture::make(PixelFormat format, int width, int height) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
  const std::size_t rowBytes =
      (static_cast<std::size_t>(width) * bytesPerPixel(format) + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
  auto* bytes = static_cast<std::uint8_t*>(std::aligned_alloc(kRowAlignment, rowBytes * static_cast<std::size_t>(height)));
  if (bytes == nullptr) return nullptr;
  std::shared_ptr<const void> storage(bytes, [](const void* p) { std::free(const_cast<void*>(p)); });
  return std::shared_ptr<Texture>(new Texture(format, width, height, bytes, rowBytes, std::move(storage)));
}

std::shared_ptr<Texture> Texture::wrap(PixelFormat format, int width, int height, std::uint8_t* data,
                                       std::size_t bytesPerRow, std::shared_ptr<const void> owner) {
  if (data == nullptr || width <= 0 || height <= 0) return nullptr;
  if (bytesPerRow < static_cast<std::size_t>(width) * bytesPerPixel(format)) return nullptr;
  return std::shared_ptr<Texture>(new Texture(format, width, height, data, bytesPerRow, std::move(owner)));
}

TempelloTextureView Texture::view() {
  return TempelloTextureView{data_, bytesPerRow_, width_, height_, static_cast<std::int32_t>(format_)};
}

}  // namespace tempello::compute
