#include "platform/imaging/Stripes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tempello::imaging {

namespace {

class StripesSource final : public ImageSource {
 public:
  explicit StripesSource(const StripesParameters& parameters) : p_(parameters) {
    p_.sharpness = std::clamp(p_.sharpness, 0.0, 1.0);
  }

  Extent extent() const override { return kInfiniteExtent; }

  // Every row is the same: work out one, copy it to the others.
  void renderArea(const Extent& area, const RowTarget& target) const override {
    if (area.isEmpty()) return;
    for (int i = 0; i < area.width; ++i) pixelAt(area.x + i, target.firstRow + i * 4);
    const std::size_t rowBytes = static_cast<std::size_t>(area.width) * 4;
    for (int row = 1; row < area.height; ++row) {
      std::memcpy(target.firstRow + row * target.bytesPerRow, target.firstRow, rowBytes);
    }
  }

 private:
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

  StripesParameters p_;
};

}  // namespace

Image stripes(StripesParameters parameters) {
  if (!(parameters.width > 0)) return {};
  return Image(std::make_shared<StripesSource>(parameters));
}

}  // namespace tempello::imaging
