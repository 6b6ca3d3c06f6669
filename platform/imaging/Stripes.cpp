#include "platform/imaging/Stripes.h"

#include "platform/imaging/ImageTransforms.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace tempello::imaging {

namespace {

// The colour of each column of the pattern.
class StripeColumns {
 public:
  explicit StripeColumns(const StripesParameters& parameters) : p_(parameters) {
    p_.sharpness = std::clamp(p_.sharpness, 0.0, 1.0);
  }

  void pixelAt(int x, std::uint8_t* out) const {
    const double period = 2 * p_.width;
    double position = std::fmod(x + 0.5 - p_.centerX, period);
    if (position < 0) position += period;
    const bool first = position < p_.width;
    // How far inside its stripe the pixel is, against the half-width of the
    // blended band at each edge.
    const double inside = std::min({position, std::abs(position - p_.width), period - position});
    const double halfBlend = (1 - p_.sharpness) * p_.width / 2;
    const double own = halfBlend > 0 && inside < halfBlend ? 0.5 + 0.5 * inside / halfBlend : 1.0;
    const Bgra& mine = first ? p_.color0 : p_.color1;
    const Bgra& other = first ? p_.color1 : p_.color0;
    for (int c = 0; c < 4; ++c) out[c] = static_cast<std::uint8_t>(std::lround(own * mine[c] + (1 - own) * other[c]));
  }

 private:
  StripesParameters p_;
};

// The pattern moved by an affine transform. A pixel takes the pattern's pixel
// under its centre, as the sampling affine step does; since every row of the
// pattern is the same, that is the colour of one column, worked out once per
// area for the columns the area reaches.
class TransformedStripesSource final : public ImageSource {
 public:
  TransformedStripesSource(const StripeColumns& columns, std::shared_ptr<const ImageSource> sampled,
                           const AffineTransform& transform)
      : columns_(columns), sampled_(std::move(sampled)), forward_(transform), inverse_(inverted(transform)) {}

  Extent extent() const override { return movedExtent(forward_, kInfiniteExtent); }

  void renderArea(const Extent& area, const RowTarget& target) const override {
    if (area.isEmpty()) return;
    // The pattern coordinates of the area's corner pixel centres; they are
    // linear in the pixel, so the corners bound them.
    double lowX = HUGE_VAL, highX = -HUGE_VAL, lowY = HUGE_VAL, highY = -HUGE_VAL;
    for (const double x : {area.x + 0.5, area.x + area.width - 0.5}) {
      for (const double y : {area.y + 0.5, area.y + area.height - 0.5}) {
        const double px = inverse_.a * x + inverse_.c * y + inverse_.tx;
        const double py = inverse_.b * x + inverse_.d * y + inverse_.ty;
        lowX = std::min(lowX, px), highX = std::max(highX, px);
        lowY = std::min(lowY, py), highY = std::max(highY, py);
      }
    }
    // Near the edges of the plane some pixels fall outside the pattern:
    // those are sampled, transparent included, as any image would be.
    const Extent plane = kInfiniteExtent;
    if (lowX < plane.x + 1.0 || highX > plane.x + plane.width - 1.0 || lowY < plane.y + 1.0 ||
        highY > plane.y + plane.height - 1.0) {
      sampled_->renderArea(area, target);
      return;
    }
    // One more column either side for rounding along the rows.
    const int first = floorToInt(lowX) - 1;
    std::vector<std::uint32_t> colors(static_cast<std::size_t>(floorToInt(highX) + 2 - first) + 1);
    for (std::size_t i = 0; i < colors.size(); ++i) {
      columns_.pixelAt(first + static_cast<int>(i), reinterpret_cast<std::uint8_t*>(&colors[i]));
    }
    const int last = static_cast<int>(colors.size()) - 1;
    for (int row = 0; row < area.height; ++row) {
      std::uint8_t* out = target.firstRow + row * target.bytesPerRow;
      const double rowX = inverse_.a * (area.x + 0.5) + inverse_.c * (area.y + row + 0.5) + inverse_.tx - first;
      for (int i = 0; i < area.width; ++i) {
        const int column = std::clamp(floorToInt(rowX + i * inverse_.a), 0, last);
        std::memcpy(out + 4 * i, &colors[static_cast<std::size_t>(column)], 4);
      }
    }
  }

 private:
  StripeColumns columns_;
  std::shared_ptr<const ImageSource> sampled_;
  AffineTransform forward_;
  AffineTransform inverse_;
};

class StripesSource final : public ImageSource, public std::enable_shared_from_this<StripesSource> {
 public:
  explicit StripesSource(const StripesParameters& parameters) : columns_(parameters) {}

  Extent extent() const override { return kInfiniteExtent; }

  // Every row is the same: work out one, copy it to the others.
  void renderArea(const Extent& area, const RowTarget& target) const override {
    if (area.isEmpty()) return;
    for (int i = 0; i < area.width; ++i) columns_.pixelAt(area.x + i, target.firstRow + i * 4);
    const std::size_t rowBytes = static_cast<std::size_t>(area.width) * 4;
    for (int row = 1; row < area.height; ++row) {
      std::memcpy(target.firstRow + row * target.bytesPerRow, target.firstRow, rowBytes);
    }
  }

  std::shared_ptr<const ImageSource> affineTransformed(const AffineTransform& transform) const override {
    return std::make_shared<TransformedStripesSource>(columns_, makeAffineSource(shared_from_this(), transform),
                                                      transform);
  }

 private:
  StripeColumns columns_;
};

}  // namespace

Image stripes(StripesParameters parameters) {
  if (!(parameters.width > 0)) return {};
  return Image(std::make_shared<StripesSource>(parameters));
}

}  // namespace tempello::imaging
