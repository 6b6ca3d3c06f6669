#include "platform/imaging/LineOverlay.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tempello::imaging {

namespace {

// Noise reduction and the gradient each look one pixel around.
constexpr int kMargin = 2;
constexpr int kBandRows = 32;

// A grid of floats, (column, row) from a top-left origin.
class Plane {
 public:
  Plane(int width, int height) : width_(width), values_(static_cast<std::size_t>(width) * height) {}
  float& at(int x, int y) { return values_[static_cast<std::size_t>(y) * width_ + x]; }
  float at(int x, int y) const { return values_[static_cast<std::size_t>(y) * width_ + x]; }

 private:
  int width_;
  std::vector<float> values_;
};

float luminance(const std::uint8_t* bgra) {
  return (0.0722f * bgra[0] + 0.7152f * bgra[1] + 0.2126f * bgra[2]) / 255.0f;
}

class LineOverlaySource final : public ImageSource {
 public:
  LineOverlaySource(Image input, const LineOverlayParameters& parameters) : input_(std::move(input)), p_(parameters) {}

  Extent extent() const override { return input_.extent(); }

  void renderArea(const Extent& area, const RowTarget& target) const override {
    for (int top = 0; top < area.height; top += kBandRows) {
      const Extent band{area.x, area.y + top, area.width, std::min(kBandRows, area.height - top)};
      renderBand(band, RowTarget{target.firstRow + top * target.bytesPerRow, target.bytesPerRow});
    }
  }

 private:
  // The band's luminance with kMargin pixels around it, outside pixels copied
  // from the nearest edge of the extent.
  Plane luminanceAround(const Extent& band) const {
    const Extent in = input_.extent();
    const Extent read = Extent{band.x - kMargin, band.y - kMargin, band.width + 2 * kMargin,
                               band.height + 2 * kMargin}
                            .intersected(in);
    const std::size_t stride = static_cast<std::size_t>(read.width) * 4;
    std::vector<std::uint8_t> pixels(stride * static_cast<std::size_t>(read.height));
    input_.source().renderArea(read, RowTarget{pixels.data(), stride});

    Plane plane(band.width + 2 * kMargin, band.height + 2 * kMargin);
    for (int j = 0; j < band.height + 2 * kMargin; ++j) {
      const int y = std::clamp(band.y - kMargin + j, read.y, read.y + read.height - 1) - read.y;
      const std::uint8_t* row = pixels.data() + static_cast<std::size_t>(y) * stride;
      for (int i = 0; i < band.width + 2 * kMargin; ++i) {
        const int x = std::clamp(band.x - kMargin + i, read.x, read.x + read.width - 1) - read.x;
        plane.at(i, j) = luminance(row + x * 4);
      }
    }
    return plane;
  }

  // Small differences from the local mean are smoothed away, larger ones
  // strengthened by the sharpness. One pixel smaller on each side.
  Plane noiseReduced(const Plane& luma, int width, int height) const {
    // Sums of three neighbours across, then down.
    Plane across(width, height + 2);
    for (int j = 0; j < height + 2; ++j) {
      for (int i = 0; i < width; ++i) across.at(i, j) = luma.at(i, j) + luma.at(i + 1, j) + luma.at(i + 2, j);
    }
    Plane out(width, height);
    const auto noiseLevel = static_cast<float>(p_.noiseLevel);
    const auto sharpness = static_cast<float>(p_.sharpness);
    for (int j = 0; j < height; ++j) {
      for (int i = 0; i < width; ++i) {
        const float mean = (across.at(i, j) + across.at(i, j + 1) + across.at(i, j + 2)) / 9;
        const float value = luma.at(i + 1, j + 1);
        const float detail = value - mean;
        const float reduced = std::abs(detail) < noiseLevel ? mean : value + sharpness * detail;
        out.at(i, j) = std::clamp(reduced, 0.0f, 1.0f);
      }
    }
    return out;
  }

  void renderBand(const Extent& band, const RowTarget& target) const {
    const Plane smooth = noiseReduced(luminanceAround(band), band.width + 2, band.height + 2);
    const auto intensity = static_cast<float>(p_.edgeIntensity);
    const auto threshold = static_cast<float>(p_.threshold);
    const auto contrast = static_cast<float>(p_.contrast);
    for (int j = 0; j < band.height; ++j) {
      std::uint8_t* out = target.firstRow + j * target.bytesPerRow;
      for (int i = 0; i < band.width; ++i, out += 4) {
        // Sobel, centred on smooth(i + 1, j + 1), divided by 4.
        auto s = [&](int dx, int dy) { return smooth.at(i + 1 + dx, j + 1 + dy); };
        const float gx = (s(1, -1) + 2 * s(1, 0) + s(1, 1) - s(-1, -1) - 2 * s(-1, 0) - s(-1, 1)) / 4;
        const float gy = (s(-1, 1) + 2 * s(0, 1) + s(1, 1) - s(-1, -1) - 2 * s(0, -1) - s(1, -1)) / 4;
        const float strength = intensity * std::sqrt(gx * gx + gy * gy);
        const float line = std::clamp(contrast * (strength - threshold) + 0.5f, 0.0f, 1.0f);
        const auto level = static_cast<std::uint8_t>(255 * line + 0.5f);
        out[0] = out[1] = out[2] = out[3] = level;
      }
    }
  }

  Image input_;
  LineOverlayParameters p_;
};

}  // namespace

Image lineOverlay(const Image& input, LineOverlayParameters parameters) {
  if (input.isNull()) return {};
  return Image(std::make_shared<LineOverlaySource>(input, parameters));
}

}  // namespace tempello::imaging
