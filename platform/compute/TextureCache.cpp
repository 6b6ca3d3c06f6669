#include "platform/compute/TextureCache.h"

namespace tempello::compute {

TexturePtr TextureCache::textureFromPixelBuffer(std::shared_ptr<imaging::PixelBuffer> buffer, PixelFormat format,
                                                int width, int height, int plane) const {
  if (buffer == nullptr || format != PixelFormat::bgra8Unorm || plane != 0) return nullptr;
  if (width > buffer->width() || height > buffer->height()) return nullptr;
  std::uint8_t* data = buffer->data();
  const std::size_t bytesPerRow = buffer->bytesPerRow();
  return Texture::wrap(format, width, height, data, bytesPerRow, std::move(buffer));
}

}  // namespace tempello::compute
