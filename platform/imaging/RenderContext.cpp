#include "platform/imaging/RenderContext.h"

#include <algorithm>
#include <cstring>

namespace tempello::imaging {

bool RenderContext::render(const Image& image, PixelBuffer& destination) const {
  if (image.isNull()) return false;
  const Extent extent = image.extent();
  const int rows = std::clamp(extent.height, 0, destination.height());
  const int columns = std::clamp(extent.width, 0, destination.width());
  if (rows > 0 && columns > 0) {
    image.source().renderRows(0, rows, RowTarget{destination.data(), destination.bytesPerRow(), columns});
  }
  // Clear what the image does not cover.
  const std::size_t coveredBytes = static_cast<std::size_t>(columns) * 4;
  const std::size_t rowBytes = static_cast<std::size_t>(destination.width()) * 4;
  for (int y = 0; y < destination.height(); ++y) {
    if (y < rows) {
      std::memset(destination.row(y) + coveredBytes, 0, rowBytes - coveredBytes);
    } else {
      std::memset(destination.row(y), 0, rowBytes);
    }
  }
  return true;
}

}  // namespace tempello::imaging
