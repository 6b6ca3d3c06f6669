#include "platform/imaging/ImageTransforms.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tempello::imaging {

namespace {

// The input pixels [first, last) that land on output pixel `index` along one
// axis, for output = scale · input + offset.
struct Footprint {
  int first;
  int last;
};

Footprint footprint(int index, double scale, double offset, int inputStart, int inputEnd) {
  double low = (index - offset) / scale;
  double high = (index + 1 - offset) / scale;
  if (low > high) std::swap(low, high);
  constexpr double kSlack = 1e-9;  // exact integer edges must not reach a neighbour
  int first = static_cast<int>(std::floor(low + kSlack));
  int last = std::max(first + 1, static_cast<int>(std::ceil(high - kSlack)));
  first = std::clamp(first, inputStart, inputEnd - 1);
  last = std::clamp(last, first + 1, inputEnd);
  return {first, last};
}

class ScaleTranslateSource final : public ImageSource {
 public:
  ScaleTranslateSource(std::shared_ptr<const ImageSource> input, double sx, double sy, double tx, double ty)
      : input_(std::move(input)), sx_(sx), sy_(sy), tx_(tx), ty_(ty) {}

  Extent extent() const override {
    const Extent in = input_->extent();
    double left = sx_ * in.x + tx_, right = sx_ * (in.x + in.width) + tx_;
    double top = sy_ * in.y + ty_, bottom = sy_ * (in.y + in.height) + ty_;
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    const int x = static_cast<int>(std::lround(left)), y = static_cast<int>(std::lround(top));
    return {x, y, static_cast<int>(std::lround(right)) - x, static_cast<int>(std::lround(bottom)) - y};
  }

  // Each output row averages the input pixels under it, read one band of input
  // rows at a time: no full-size intermediate.
  void renderArea(const Extent& area, const RowTarget& target) const override {
    const Extent in = input_->extent();
    if (area.isEmpty() || in.isEmpty()) return;
    std::vector<Footprint> columns(static_cast<std::size_t>(area.width));
    int bandLeft = in.x + in.width, bandRight = in.x;
    for (int i = 0; i < area.width; ++i) {
      columns[i] = footprint(area.x + i, sx_, tx_, in.x, in.x + in.width);
      bandLeft = std::min(bandLeft, columns[i].first);
      bandRight = std::max(bandRight, columns[i].last);
    }
    const int bandWidth = bandRight - bandLeft;
    std::vector<std::uint8_t> band;
    for (int row = 0; row < area.height; ++row) {
      const Footprint rows = footprint(area.y + row, sy_, ty_, in.y, in.y + in.height);
      const int bandHeight = rows.last - rows.first;
      band.resize(static_cast<std::size_t>(bandWidth) * bandHeight * 4);
      const std::size_t bandStride = static_cast<std::size_t>(bandWidth) * 4;
      input_->renderArea({bandLeft, rows.first, bandWidth, bandHeight}, RowTarget{band.data(), bandStride});
      std::uint8_t* out = target.firstRow + row * target.bytesPerRow;
      for (int i = 0; i < area.width; ++i) {
        std::uint32_t sum[4] = {0, 0, 0, 0};
        for (int y = 0; y < bandHeight; ++y) {
          const std::uint8_t* pixel = band.data() + y * bandStride + (columns[i].first - bandLeft) * 4;
          for (int x = columns[i].first; x < columns[i].last; ++x, pixel += 4) {
            for (int c = 0; c < 4; ++c) sum[c] += pixel[c];
          }
        }
        const std::uint32_t count = static_cast<std::uint32_t>(bandHeight * (columns[i].last - columns[i].first));
        for (int c = 0; c < 4; ++c) out[i * 4 + c] = static_cast<std::uint8_t>((sum[c] + count / 2) / count);
      }
    }
  }

 private:
  std::shared_ptr<const ImageSource> input_;
  double sx_, sy_, tx_, ty_;
};

class CropSource final : public ImageSource {
 public:
  CropSource(std::shared_ptr<const ImageSource> input, const Extent& rect) : input_(std::move(input)), rect_(rect) {}

  Extent extent() const override { return input_->extent().intersected(rect_); }
  void renderArea(const Extent& area, const RowTarget& target) const override { input_->renderArea(area, target); }

 private:
  std::shared_ptr<const ImageSource> input_;
  Extent rect_;
};

}  // namespace

std::shared_ptr<const ImageSource> makeScaleTranslateSource(std::shared_ptr<const ImageSource> input, double sx,
                                                            double sy, double tx, double ty) {
  return std::make_shared<ScaleTranslateSource>(std::move(input), sx, sy, tx, ty);
}

std::shared_ptr<const ImageSource> makeCropSource(std::shared_ptr<const ImageSource> input, const Extent& rect) {
  return std::make_shared<CropSource>(std::move(input), rect);
}

}  // namespace tempello::imaging
