#pragma once

#include "platform/imaging/PixelBuffer.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tempello::imaging {

// A rectangle of pixels, origin top-left.
struct Extent {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  bool isEmpty() const { return width <= 0 || height <= 0; }
  Extent intersected(const Extent& other) const;
  friend bool operator==(const Extent&, const Extent&) = default;
};

// The extent of generated images that cover the whole plane (stripes): larger
// than any picture, with room to rotate it without leaving the int range.
inline constexpr Extent kInfiniteExtent{-(1 << 29), -(1 << 29), 1 << 30, 1 << 30};

// The plane mapping (x, y) -> (a·x + c·y + tx, b·x + d·y + ty). The y axis
// points down, so a positive rotation turns clockwise on screen.
struct AffineTransform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  // A rotation about the origin.
  static AffineTransform rotation(double radians);
};

// Memory that rendered BGRA rows go to: the pixel for the area's top-left
// corner is at `firstRow`, the next row bytesPerRow further.
struct RowTarget {
  std::uint8_t* firstRow;
  std::size_t bytesPerRow;
};

// One step of an image's recipe.
class ImageSource {
 public:
  virtual ~ImageSource() = default;
  virtual Extent extent() const = 0;
  // Writes the pixels of `area` (in the image's coordinates, inside its
  // extent) into the target.
  virtual void renderArea(const Extent& area, const RowTarget& target) const = 0;
  // Row y of a source whose pixels already lie in memory (the pixel at the
  // extent's left edge first), so that readers need not copy them; none for
  // sources that compute their pixels.
  virtual const std::uint8_t* pixelRow(int y) const {
    (void)y;
    return nullptr;
  }
  // This source moved by `transform` (an invertible one), for sources that
  // can work out the moved pixels themselves more cheaply than by sampling
  // (generated patterns); none for the rest, which Image::affineTransformed
  // then samples. Either way the pixels are the same.
  virtual std::shared_ptr<const ImageSource> affineTransformed(const AffineTransform& transform) const {
    (void)transform;
    return nullptr;
  }
};

// An immutable recipe for a picture. Making an image costs nothing: pixels are
// only produced when a RenderContext renders it into a destination, and a
// scaled image reads its input band by band, so a preview of a large frame
// costs preview-sized work and memory. Copies share the recipe and keep the
// pixels it reads from alive.
class Image {
 public:
  Image() = default;
  explicit Image(std::shared_ptr<const ImageSource> source) : source_(std::move(source)) {}

  // The buffer's picture; the buffer stays alive as long as the image does.
  static Image fromPixelBuffer(std::shared_ptr<const PixelBuffer> buffer);

  bool isNull() const { return source_ == nullptr; }
  Extent extent() const { return source_ ? source_->extent() : Extent{}; }
  const ImageSource& source() const { return *source_; }

  // Each pixel (x, y) moves to (sx·x + tx, sy·y + ty). Shrinking averages the
  // pixels that fall on one; enlarging repeats them. A negative scale flips.
  Image transformed(double sx, double sy, double tx, double ty) const;
  Image scaled(double sx, double sy) const { return transformed(sx, sy, 0, 0); }
  Image translated(double tx, double ty) const { return transformed(1, 1, tx, ty); }
  // Upside down within its own extent.
  Image flippedVertically() const;
  // Only the part inside `rect`.
  Image cropped(const Extent& rect) const;
  // Each point moves by the transform; every output pixel takes the input
  // pixel under its centre (nearest sampling: hard edges stay hard, nothing is
  // averaged). The extent is the box around the moved extent, at most
  // kInfiniteExtent. None for a transform that cannot be undone.
  Image affineTransformed(const AffineTransform& transform) const;
  Image rotated(double radians) const { return affineTransformed(AffineTransform::rotation(radians)); }

 private:
  std::shared_ptr<const ImageSource> source_;
};

// The image scaled to fit a width × height destination whole and centred
// (offsets are never negative).
Image aspectFitted(const Image& image, int width, int height);

}  // namespace tempello::imaging
