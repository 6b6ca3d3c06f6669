#include "platform/imaging/Image.h"

#include <algorithm>
#include <cstring>

namespace tempello::imaging {

namespace {

class PixelBufferSource final : public ImageSource {
 public:
  explicit PixelBufferSource(std::shared_ptr<const PixelBuffer> buffer) : buffer_(std::move(buffer)) {}

  Extent extent() const override { return {0, 0, buffer_->width(), buffer_->height()}; }

  void renderRows(int firstRow, int rowCount, const RowTarget& target) const override {
    const std::size_t bytes = static_cast<std::size_t>(std::min(buffer_->width(), target.width)) * 4;
    for (int row = 0; row < rowCount; ++row) {
      std::memcpy(target.firstRow + row * target.bytesPerRow, buffer_->row(firstRow + row), bytes);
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

}  // namespace tempello::imaging
