#include "platform/imaging/RenderContext.h"

#include <cstring>

namespace tempello::imaging {

bool RenderContext::render(const Image& image, PixelBuffer& destination) const {
  if (image.isNull()) return false;
  const Extent area = image.extent().intersected({0, 0, destination.width(), destination.height()});
  const std::size_t rowBytes = static_cast<std::size_t>(destination.width()) * 4;
  for (int y = 0; y < destination.height(); ++y) {
    std::uint8_t* row = destination.row(y);
    if (area.isEmpty() || y < area.y || y >= area.y + area.height) {
      std::memset(row, 0, rowBytes);
      continue;
    }
    std::memset(row, 0, static_cast<std::size_t>(area.x) * 4);
    const std::size_t coveredEnd = static_cast<std::size_t>(area.x + area.width) * 4;
    std::memset(row + coveredEnd, 0, rowBytes - coveredEnd);
  }
  if (!area.isEmpty()) {
    image.source().renderArea(area, RowTarget{destination.row(area.y) + area.x * 4, destination.bytesPerRow()});
  }
  return true;
}

}  // namespace tempello::imaging
