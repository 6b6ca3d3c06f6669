#pragma once

#include "platform/compute/KernelAbi.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tempello::compute {

enum class PixelFormat {
  bgra8Unorm = TEMPELLO_BGRA8_UNORM,
  rgba16Float = TEMPELLO_RGBA16_FLOAT,
  rgba32Float = TEMPELLO_RGBA32_FLOAT,
};

std::size_t bytesPerPixel(PixelFormat format);

// A 2-D picture the kernels read and write, in memory shared with the CPU.
// Either it owns its storage (rows on 64-byte boundaries) or it wraps memory
// that something else owns and keeps that alive (see TextureCache).
class Texture {
 public:
  // New storage of the given size; none if the size is not positive or the
  // memory cannot be had. The contents are not cleared.
  static std::shared_ptr<Texture> make(PixelFormat format, int width, int height);
  // A texture over memory kept alive by `owner`; used by the texture cache.
  static std::shared_ptr<Texture> wrap(PixelFormat format, int width, int height, std::uint8_t* data,
                                       std::size_t bytesPerRow, std::shared_ptr<const void> owner);

  PixelFormat pixelFormat() const { return format_; }
  int width() const { return width_; }
  int height() const { return height_; }
  std::size_t bytesPerRow() const { return bytesPerRow_; }
  std::uint8_t* row(int y) { return data_ + static_cast<std::size_t>(y) * bytesPerRow_; }
  const std::uint8_t* row(int y) const { return data_ + static_cast<std::size_t>(y) * bytesPerRow_; }
  TempelloTextureView view();

 private:
  Texture(PixelFormat format, int width, int height, std::uint8_t* data, std::size_t bytesPerRow,
          std::shared_ptr<const void> owner);

  PixelFormat format_;
  int width_;
  int height_;
  std::uint8_t* data_;
  std::size_t bytesPerRow_;
  std::shared_ptr<const void> owner_;  // the storage, or whatever owns the wrapped memory
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace tempello::compute
