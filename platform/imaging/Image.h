#pragma once

#include "platform/imaging/PixelBuffer.h"

#include <memory>

namespace tempello::imaging {

// Where a picture's pixels are: the rectangle it covers, in pixels, origin top-left.
struct Extent {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  bool isEmpty() const { return width <= 0 || height <= 0; }
  friend bool operator==(const Extent&, const Extent&) = default;
};

// Memory that a band of BGRA rows is written to.
struct RowTarget {
  std::uint8_t* firstRow;
  std::size_t bytesPerRow;
  int width;  // pixels per row the target holds
};

// One step of an image's recipe: it can write any band of rows of its extent.
class ImageSource {
 public:
  virtual ~ImageSource() = default;
  virtual Extent extent() const = 0;
  // Writes rows [firstRow, firstRow + rowCount) of the extent (counted from its
  // top), at most target.width pixels of each, into the target's rows.
  virtual void renderRows(int firstRow, int rowCount, const RowTarget& target) const = 0;
};

// An immutable recipe for a picture. Making an image costs nothing: pixels are
// only produced when a RenderContext renders it into a destination. Copies share
// the recipe and keep the pixels it reads from alive.
class Image {
 public:
  Image() = default;
  explicit Image(std::shared_ptr<const ImageSource> source) : source_(std::move(source)) {}

  // The buffer's picture; the buffer stays alive as long as the image does.
  static Image fromPixelBuffer(std::shared_ptr<const PixelBuffer> buffer);

  bool isNull() const { return source_ == nullptr; }
  Extent extent() const { return source_ ? source_->extent() : Extent{}; }
  const ImageSource& source() const { return *source_; }

 private:
  std::shared_ptr<const ImageSource> source_;
};

}  // namespace tempello::imaging
