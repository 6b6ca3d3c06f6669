#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tempello::imaging {

// A picture in memory, 8 bits per channel in B, G, R, A order, top row first.
// Shared: the camera, images, stacks and the movie writer keep a frame alive as
// long as any of them still refers to it.
class PixelBuffer {
 public:
  // A buffer of the given size, or none if the size is not positive or the
  // memory cannot be had. Rows start on 64-byte boundaries. The contents are
  // not cleared.
  static std::shared_ptr<PixelBuffer> create(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  std::size_t bytesPerRow() const { return bytesPerRow_; }

  std::uint8_t* data() { return bytes_.get(); }
  const std::uint8_t* data() const { return bytes_.get(); }
  std::uint8_t* row(int y) { return bytes_.get() + static_cast<std::size_t>(y) * bytesPerRow_; }
  const std::uint8_t* row(int y) const { return bytes_.get() + static_cast<std::size_t>(y) * bytesPerRow_; }

 private:
  struct FreeBytes {
    void operator()(std::uint8_t* bytes) const;
  };
  PixelBuffer(int width, int height, std::size_t bytesPerRow, std::unique_ptr<std::uint8_t[], FreeBytes> bytes);

  int width_;
  int height_;
  std::size_t bytesPerRow_;
  std::unique_ptr<std::uint8_t[], FreeBytes> bytes_;
};

using PixelBufferPtr = std::shared_ptr<PixelBuffer>;

}  // namespace tempello::imaging
