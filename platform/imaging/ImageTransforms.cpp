/*
 * Two recipe steps that compute no pixels until rendered: one scales and shifts its input, the
 * other narrows it to a rectangle. Each shares ownership of its input, so a chain of steps stays
 * alive as a whole. To render, the scaling step maps output columns and rows back to spans of
 * input pixels, picks an averager to suit them, then feeds it input rows for one output row after
 * another.
 */
#include "platform/imaging/ImageTransforms.h"

#include "platform/imaging/RowAverager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace tempello::imaging {

namespace {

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
    // Rounds the two moved edges rather than the size, so images that share an edge still meet
    // after scaling. With sx = 0.5 and tx = 0, an input from 0 to 5 ends at 2.5, rounded to 3.
    const int x = static_cast<int>(std::lround(left)), y = static_cast<int>(std::lround(top));
    return {x, y, static_cast<int>(std::lround(right)) - x, static_cast<int>(std::lround(bottom)) - y};
  }

  // Each output row averages the input pixels under it, reading the input rows
  // in place when they lie in memory, otherwise one band of rows at a time: no
  // full-size intermediate.
  void renderArea(const Extent& area, const RowTarget& target) const override {
    const Extent in = input_->extent();
    if (area.isEmpty() || in.isEmpty()) return;
    std::vector<Footprint> columns(static_cast<std::size_t>(area.width));
    // Starts as an inside-out range, so the first footprint sets both ends.
    int bandLeft = in.x + in.width, bandRight = in.x;
    for (int i = 0; i < area.width; ++i) {
      // At sx = 0.5 and tx = 0, output column 1 averages input columns 2 and 3, the footprint {2,
      // 4}.
      columns[i] = footprint(area.x + i, sx_, tx_, in.x, in.x + in.width);
      bandLeft = std::min(bandLeft, columns[i].first);
      bandRight = std::max(bandRight, columns[i].last);
    }
    // The row pointers given to the averager start at bandLeft, so the footprints must count from
    // there too.
    for (Footprint& column : columns) column = {column.first - bandLeft, column.last - bandLeft};
    std::vector<Footprint> rowFootprints(static_cast<std::size_t>(area.height));
    int tallest = 0;
    for (int row = 0; row < area.height; ++row) {
      rowFootprints[row] = footprint(area.y + row, sy_, ty_, in.y, in.y + in.height);
      tallest = std::max(tallest, rowFootprints[row].size());
    }
    // The averager is chosen by the largest pixel count it may meet, so the row footprints have to
    // be known first.
    const std::unique_ptr<RowAverager> averager = makeRowAverager(std::move(columns), tallest);

    const int bandWidth = bandRight - bandLeft;
    const std::size_t bandStride = static_cast<std::size_t>(bandWidth) * 4;
    std::vector<std::uint8_t> band;
    std::vector<const std::uint8_t*> inputRows;
    for (int row = 0; row < area.height; ++row) {
      const Footprint rows = rowFootprints[row];
      // Where each input row's pixel bandLeft is.
      inputRows.clear();
      // The answer for the first row is taken for the whole footprint.
      if (input_->pixelRow(rows.first) != nullptr) {
        for (int y = rows.first; y < rows.last; ++y) inputRows.push_back(input_->pixelRow(y) + (bandLeft - in.x) * 4);
      } else {
        // Sized before pointers into it are taken, as growing may move the memory.
        band.resize(bandStride * static_cast<std::size_t>(rows.size()));
        input_->renderArea({bandLeft, rows.first, bandWidth, rows.size()}, RowTarget{band.data(), bandStride});
        for (int y = 0; y < rows.size(); ++y) inputRows.push_back(band.data() + static_cast<std::size_t>(y) * bandStride);
      }
      averager->average(inputRows, target.firstRow + row * target.bytesPerRow);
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
  // Cropping keeps the input's coordinates, and an area inside the cropped extent is also inside
  // the input's, so it passes through unshifted.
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
