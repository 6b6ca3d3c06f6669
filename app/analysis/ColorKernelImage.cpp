#include "app/analysis/ColorKernelImage.h"

#include <algorithm>
#include <cstring>

namespace tempello::analysis {

namespace {

using imaging::Extent;
using imaging::Image;

constexpr int kBandRows = 32;

class ColorKernelSource final : public imaging::ImageSource {
 public:
  ColorKernelSource(compute::Function kernel, std::vector<Image> inputs, std::vector<float> scalars, Extent extent)
      : function_(std::move(kernel)),
        kernel_(reinterpret_cast<TempelloColorKernel>(function_.entry)),
        inputs_(std::move(inputs)),
        scalars_(std::move(scalars)),
        extent_(extent) {}

  Extent extent() const override { return extent_; }

  void renderArea(const Extent& area, const imaging::RowTarget& target) const override {
    const std::size_t stride = static_cast<std::size_t>(area.width) * 4;
    std::vector<std::vector<std::uint8_t>> bands(inputs_.size());
    // Where row j of the band starts in each input: rows[j * inputCount + k].
    std::vector<const std::uint8_t*> rows;
    for (int top = 0; top < area.height; top += kBandRows) {
      const Extent band{area.x, area.y + top, area.width, std::min(kBandRows, area.height - top)};
      rows.assign(static_cast<std::size_t>(band.height) * inputs_.size(), nullptr);
      for (std::size_t k = 0; k < inputs_.size(); ++k) locateRows(k, band, stride, bands[k], rows);
      for (int j = 0; j < band.height; ++j) {
        kernel_(rows.data() + static_cast<std::size_t>(j) * inputs_.size(), static_cast<std::int32_t>(inputs_.size()),
                scalars_.data(), static_cast<std::int32_t>(scalars_.size()),
                target.firstRow + (top + j) * target.bytesPerRow, band.width, band.x, band.y + j);
      }
    }
  }

 private:
  // Input k's rows of the band: in place when they lie in memory and cover the
  // band, otherwise rendered into `pixels` over transparent black.
  void locateRows(std::size_t k, const Extent& band, std::size_t stride, std::vector<std::uint8_t>& pixels,
                  std::vector<const std::uint8_t*>& rows) const {
    const imaging::ImageSource& input = inputs_[k].source();
    const Extent in = input.extent();
    const Extent covered = band.intersected(in);
    const std::size_t count = inputs_.size();
    if (covered == band && input.pixelRow(band.y) != nullptr) {
      for (int j = 0; j < band.height; ++j) rows[j * count + k] = input.pixelRow(band.y + j) + (band.x - in.x) * 4;
      return;
    }
    pixels.resize(stride * static_cast<std::size_t>(band.height));
    if (covered != band) std::fill(pixels.begin(), pixels.end(), std::uint8_t{0});
    if (!covered.isEmpty()) {
      const std::size_t offset = static_cast<std::size_t>(covered.y - band.y) * stride + (covered.x - band.x) * 4;
      input.renderArea(covered, imaging::RowTarget{pixels.data() + offset, stride});
    }
    for (int j = 0; j < band.height; ++j) rows[j * count + k] = pixels.data() + static_cast<std::size_t>(j) * stride;
  }

  compute::Function function_;  // keeps the kernel's library loaded
  TempelloColorKernel kernel_;
  std::vector<Image> inputs_;
  std::vector<float> scalars_;
  Extent extent_;
};

}  // namespace

Image colorKernel(const compute::Function& kernel, std::vector<Image> inputs, std::vector<float> scalars,
                  Extent extent) {
  if (kernel.kind != TEMPELLO_COLOR_KERNEL || kernel.entry == nullptr) return {};
  if (std::any_of(inputs.begin(), inputs.end(), [](const Image& input) { return input.isNull(); })) return {};
  return Image(std::make_shared<ColorKernelSource>(kernel, std::move(inputs), std::move(scalars), extent));
}

}  // namespace tempello::analysis
