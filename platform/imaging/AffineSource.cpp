#include "platform/imaging/ImageTransforms.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace tempello::imaging {

namespace {

// Rounding noise of sines and cosines must not widen a box by a pixel.
double snapped(double value) {
  const double nearest = std::round(value);
  return std::abs(value - nearest) < 1e-6 ? nearest : value;
}

}  // namespace

AffineTransform inverted(const AffineTransform& t) {
  const double det = t.a * t.d - t.b * t.c;
  AffineTransform inverse{t.d / det, -t.b / det, -t.c / det, t.a / det, 0, 0};
  inverse.tx = -(inverse.a * t.tx + inverse.c * t.ty);
  inverse.ty = -(inverse.b * t.tx + inverse.d * t.ty);
  return inverse;
}

Extent movedExtent(const AffineTransform& t, const Extent& e) {
  const double xs[] = {static_cast<double>(e.x), static_cast<double>(e.x) + e.width};
  const double ys[] = {static_cast<double>(e.y), static_cast<double>(e.y) + e.height};
  double left = HUGE_VAL, right = -HUGE_VAL, top = HUGE_VAL, bottom = -HUGE_VAL;
  for (double x : xs) {
    for (double y : ys) {
      const double mx = t.a * x + t.c * y + t.tx, my = t.b * x + t.d * y + t.ty;
      left = std::min(left, mx), right = std::max(right, mx);
      top = std::min(top, my), bottom = std::max(bottom, my);
    }
  }
  const double minX = kInfiniteExtent.x, maxX = minX + kInfiniteExtent.width;
  const double minY = kInfiniteExtent.y, maxY = minY + kInfiniteExtent.height;
  const int x0 = static_cast<int>(std::clamp(std::floor(snapped(left)), minX, maxX));
  const int x1 = static_cast<int>(std::clamp(std::ceil(snapped(right)), minX, maxX));
  const int y0 = static_cast<int>(std::clamp(std::floor(snapped(top)), minY, maxY));
  const int y1 = static_cast<int>(std::clamp(std::ceil(snapped(bottom)), minY, maxY));
  return {x0, y0, x1 - x0, y1 - y0};
}

namespace {

// Output is made in square tiles so that the input read for each stays close
// to the tile's own size whatever the angle (about twice the tile at 45°).
constexpr int kTileSize = 64;

class AffineSource final : public ImageSource {
 public:
  AffineSource(std::shared_ptr<const ImageSource> input, const AffineTransform& transform)
      : input_(std::move(input)), forward_(transform), inverse_(inverted(transform)) {}

  Extent extent() const override { return movedExtent(forward_, input_->extent()); }

  void renderArea(const Extent& area, const RowTarget& target) const override {
    std::vector<std::uint8_t> band;
    for (int top = 0; top < area.height; top += kTileSize) {
      for (int left = 0; left < area.width; left += kTileSize) {
        const Extent tile{area.x + left, area.y + top, std::min(kTileSize, area.width - left),
                          std::min(kTileSize, area.height - top)};
        renderTile(tile, RowTarget{target.firstRow + top * target.bytesPerRow + left * 4, target.bytesPerRow}, band);
      }
    }
  }

 private:
  // Each output pixel takes the input pixel under its centre; transparent
  // black where that falls outside the input.
  void renderTile(const Extent& tile, const RowTarget& target, std::vector<std::uint8_t>& band) const {
    const Extent needed = movedExtent(inverse_, tile).intersected(input_->extent());
    const std::size_t bandStride = static_cast<std::size_t>(needed.width) * 4;
    if (!needed.isEmpty()) {
      band.resize(bandStride * static_cast<std::size_t>(needed.height));
      input_->renderArea(needed, RowTarget{band.data(), bandStride});
    }
    for (int row = 0; row < tile.height; ++row) {
      std::uint8_t* out = target.firstRow + row * target.bytesPerRow;
      const double x0 = tile.x + 0.5, y = tile.y + row + 0.5;
      const double rowX = inverse_.a * x0 + inverse_.c * y + inverse_.tx - needed.x;
      const double rowY = inverse_.b * x0 + inverse_.d * y + inverse_.ty - needed.y;
      for (int i = 0; i < tile.width; ++i, out += 4) {
        const int sourceX = floorToInt(rowX + i * inverse_.a);
        const int sourceY = floorToInt(rowY + i * inverse_.b);
        if (sourceX < 0 || sourceY < 0 || sourceX >= needed.width || sourceY >= needed.height) {
          std::memset(out, 0, 4);
          continue;
        }
        std::memcpy(out, band.data() + static_cast<std::size_t>(sourceY) * bandStride + static_cast<std::size_t>(sourceX) * 4, 4);
      }
    }
  }

  std::shared_ptr<const ImageSource> input_;
  AffineTransform forward_;
  AffineTransform inverse_;
};

}  // namespace

std::shared_ptr<const ImageSource> makeAffineSource(std::shared_ptr<const ImageSource> input,
                                                    const AffineTransform& transform) {
  return std::make_shared<AffineSource>(std::move(input), transform);
}

}  // namespace tempello::imaging
