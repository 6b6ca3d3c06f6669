#include "platform/imaging/LineOverlay.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tempello::imaging {

namespace {

// Noise reduction and the gradient each look one pixel around.
constexpr int kMargin = 2;
constexpr int kBandRows = 32;

// Luminance in integers: weights summing to 256 (0.0703, 0.7148, 0.2148 for
// B, G, R), so a grey level v is exactly 256·v and white is kLumaOne.
constexpr std::int32_t kLumaBlue = 18, kLumaGreen = 183, kLumaRed = 55;
constexpr std::int32_t kLumaOne = 255 * 256;
// Noise-reduced values are nine times the luminance (nine neighbours summed).
constexpr float kReducedOne = 9.0f * kLumaOne;

// By value, so that the vectoriser sees a select rather than a branch.
float clamped(float value, float low, float high) {
  const float atLeastLow = value < low ? low : value;
  return atLeastLow > high ? high : atLeastLow;
}

// The steps of one band, kept between bands so that they are allocated once
// per render. Planes are (band width + 4) wide: the band with its margin.
struct BandPlanes {
  std::vector<std::uint8_t> pixels;  // the input where it has no rows in memory
  std::vector<std::int32_t> luma;
  std::vector<std::int32_t> across;  // sums of three luminances along a row
  std::vector<float> reduced;
  std::vector<float> strength;
};

class LineOverlaySource final : public ImageSource {
 public:
  LineOverlaySource(Image input, const LineOverlayParameters& parameters) : input_(std::move(input)), p_(parameters) {
    // line = contrast · (intensity · |g| - threshold) + 0.5 with |g| the
    // Sobel magnitude over 4 · kReducedOne, as a level 0 to 255.
    slope_ = static_cast<float>(255.0 * p_.contrast * p_.edgeIntensity / (4.0 * kReducedOne));
    offset_ = static_cast<float>(255.0 * (0.5 - p_.contrast * p_.threshold));
  }

  Extent extent() const override { return input_.extent(); }

  void renderArea(const Extent& area, const RowTarget& target) const override {
    BandPlanes planes;
    for (int top = 0; top < area.height; top += kBandRows) {
      const Extent band{area.x, area.y + top, area.width, std::min(kBandRows, area.height - top)};
      renderBand(band, RowTarget{target.firstRow + top * target.bytesPerRow, target.bytesPerRow}, planes);
    }
  }

 private:
  // Where the input's row y (clamped to the read rows) has its pixel read.x.
  std::vector<const std::uint8_t*> inputRows(const Extent& band, const Extent& read, BandPlanes& planes) const {
    const ImageSource& source = input_.source();
    const Extent in = input_.extent();
    std::vector<const std::uint8_t*> rows(static_cast<std::size_t>(band.height + 2 * kMargin));
    const std::size_t stride = static_cast<std::size_t>(read.width) * 4;
    const bool inPlace = source.pixelRow(read.y) != nullptr;
    if (!inPlace) {
      planes.pixels.resize(stride * static_cast<std::size_t>(read.height));
      source.renderArea(read, RowTarget{planes.pixels.data(), stride});
    }
    for (std::size_t j = 0; j < rows.size(); ++j) {
      const int y = std::clamp(band.y - kMargin + static_cast<int>(j), read.y, read.y + read.height - 1);
      rows[j] = inPlace ? source.pixelRow(y) + static_cast<std::size_t>(read.x - in.x) * 4
                        : planes.pixels.data() + static_cast<std::size_t>(y - read.y) * stride;
    }
    return rows;
  }

  // The band's luminance with kMargin pixels around it, outside pixels copied
  // from the nearest edge of the extent.
  void luminanceAround(const Extent& band, BandPlanes& planes) const {
    const Extent read = Extent{band.x - kMargin, band.y - kMargin, band.width + 2 * kMargin,
                               band.height + 2 * kMargin}
                            .intersected(input_.extent());
    const std::vector<const std::uint8_t*> rows = inputRows(band, read, planes);
    const int width = band.width + 2 * kMargin;
    const int left = read.x - (band.x - kMargin);  // margin columns before the input starts
    const int right = left + read.width;
    planes.luma.resize(rows.size() * static_cast<std::size_t>(width));
    for (std::size_t j = 0; j < rows.size(); ++j) {
      std::int32_t* out = planes.luma.data() + j * static_cast<std::size_t>(width);
      const std::uint8_t* in = rows[j];
      for (int i = 0; i < read.width; ++i) {
        out[left + i] = kLumaBlue * in[4 * i] + kLumaGreen * in[4 * i + 1] + kLumaRed * in[4 * i + 2];
      }
      std::fill(out, out + left, out[left]);
      std::fill(out + right, out + width, out[right - 1]);
    }
  }

  // Small differences from the local mean are smoothed away, larger ones
  // strengthened by the sharpness; kReducedOne is white. One pixel smaller on
  // each side than the luminance.
  void noiseReduce(int width, int height, BandPlanes& planes) const {
    const int lumaWidth = width + 2;
    planes.across.resize(static_cast<std::size_t>(width) * (height + 2));
    for (int j = 0; j < height + 2; ++j) {
      const std::int32_t* luma = planes.luma.data() + static_cast<std::size_t>(j) * lumaWidth;
      std::int32_t* across = planes.across.data() + static_cast<std::size_t>(j) * width;
      for (int i = 0; i < width; ++i) across[i] = luma[i] + luma[i + 1] + luma[i + 2];
    }
    planes.reduced.resize(static_cast<std::size_t>(width) * height);
    const auto sharpness = static_cast<float>(p_.sharpness);
    const auto noiseLevel = static_cast<float>(p_.noiseLevel) * kReducedOne;
    for (int j = 0; j < height; ++j) {
      const std::int32_t* above = planes.across.data() + static_cast<std::size_t>(j) * width;
      const std::int32_t* here = above + width;
      const std::int32_t* below = here + width;
      const std::int32_t* luma = planes.luma.data() + static_cast<std::size_t>(j + 1) * lumaWidth + 1;
      float* out = planes.reduced.data() + static_cast<std::size_t>(j) * width;
      for (int i = 0; i < width; ++i) {
        const auto sum = static_cast<float>(above[i] + here[i] + below[i]);  // 9 · mean
        const auto value = static_cast<float>(9 * luma[i]);
        const float detail = value - sum;
        const float sharpened = value + sharpness * detail;
        out[i] = clamped(std::abs(detail) < noiseLevel ? sum : sharpened, 0.0f, kReducedOne);
      }
    }
  }

  // The Sobel gradient of the noise-reduced plane, as the separable
  // [1 2 1] smoothing of one direction times the difference in the other.
  void renderBand(const Extent& band, const RowTarget& target, BandPlanes& planes) const {
    luminanceAround(band, planes);
    const int width = band.width + 2;  // the noise-reduced plane
    noiseReduce(width, band.height + 2, planes);
    planes.strength.resize(static_cast<std::size_t>(width) * 2);
    float* down = planes.strength.data();  // vertical differences
    float* smooth = down + width;          // vertical [1 2 1] sums
    for (int j = 0; j < band.height; ++j) {
      const float* above = planes.reduced.data() + static_cast<std::size_t>(j) * width;
      const float* here = above + width;
      const float* below = here + width;
      for (int i = 0; i < width; ++i) {
        down[i] = below[i] - above[i];
        smooth[i] = above[i] + 2 * here[i] + below[i];
      }
      std::uint8_t* out = target.firstRow + j * target.bytesPerRow;
      for (int i = 0; i < band.width; ++i) {
        const float gx = smooth[i + 2] - smooth[i];
        const float gy = down[i] + 2 * down[i + 1] + down[i + 2];
        const float level = clamped(slope_ * std::sqrt(gx * gx + gy * gy) + offset_, 0.0f, 255.0f);
        const std::uint32_t pixel = static_cast<std::uint32_t>(level + 0.5f) * 0x01010101u;
        std::memcpy(out + 4 * i, &pixel, 4);
      }
    }
  }

  Image input_;
  LineOverlayParameters p_;
  float slope_;
  float offset_;
};

}  // namespace

Image lineOverlay(const Image& input, LineOverlayParameters parameters) {
  if (input.isNull()) return {};
  return Image(std::make_shared<LineOverlaySource>(input, parameters));
}

}  // namespace tempello::imaging
