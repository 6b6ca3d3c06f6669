#include "platform/imaging/Image.h"

#include "platform/imaging/ImageTransforms.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tempello::imaging {

Extent Extent::intersected(const Extent& other) const {
  const int left = std::max(x, other.x);
  const int top = std::max(y, other.y);
  const int right = std::min(x + width, other.x + other.width);
  const int bottom = std::min(y + height, other.y + other.height);
  if (right <= left || bottom <= top) return {left, top, 0, 0};
  return {left, top, right - left, bottom - top};
}

namespace {

class PixelBufferSource final : public ImageSource {
 public:
  explicit PixelBufferSource(std::shared_ptr<const PixelBuffer> buffer) : buffer_(std::move(buffer)) {}

  Extent extent() const override { return {0, 0, buffer_->width(), buffer_->height()}; }
  const std::uint8_t* pixelRow(int y) const override { return buffer_->row(y); }

  void renderArea(const Extent& area, const RowTarget& target) const override {
    const std::size_t bytes = static_cast<std::size_t>(area.width) * 4;
    for (int row = 0; row < area.height; ++row) {
      std::memcpy(target.firstRow + row * target.bytesPerRow, buffer_->row(area.y + row) + area.x * 4, bytes);
    }
  }

 private:
  std::shared_ptr<const PixelBuffer> buffer_;
};

}  // namespace

Image Image::fromPixelBuffer(std::shared_ptr<const PixelBuffer> buffer) {
  if (buffer == nullptr) return {};
  return Image(std::make_shared<PixelBufferSource>(std::move(buffer)));
}

Image Image::transformed(double sx, double sy, double tx, double ty) const {
  if (isNull() || sx == 0 || sy == 0) return {};
  return Image(makeScaleTranslateSource(source_, sx, sy, tx, ty));
}

AffineTransform AffineTransform::rotation(double radians) {
  const double cosine = std::cos(radians), sine = std::sin(radians);
  return {cosine, sine, -sine, cosine, 0, 0};
}

Image Image::affineTransformed(const AffineTransform& transform) const {
  if (isNull() || transform.a * transform.d - transform.b * transform.c == 0) return {};
  if (auto direct = source_->affineTransformed(transform)) return Image(std::move(direct));
  return Image(makeAffineSource(source_, transform));
}

Image Image::flippedVertically() const {
  const Extent e = extent();
  // y -> top + bottom - 1 - y, as a pixel-edge mapping: y' = -y + (2·top + height).
  return transformed(1, -1, 0, 2.0 * e.y + e.height);
}

Image Image::cropped(const Extent& rect) const {
  if (isNull()) return {};
  return Image(makeCropSource(source_, rect));
}

Image aspectFitted(const Image& image, int width, int height) {
  const Extent e = image.extent();
  if (image.isNull() || e.isEmpty()) return {};
  const double scale = std::min(static_cast<double>(height) / e.height, static_cast<double>(width) / e.width);
  const double dx = std::max(0.0, (width - scale * e.width) / 2);
  const double dy = std::max(0.0, (height - scale * e.height) / 2);
  return image.transformed(scale, scale, dx - scale * e.x, dy - scale * e.y);
}

}  // namespace tempello::imaging
