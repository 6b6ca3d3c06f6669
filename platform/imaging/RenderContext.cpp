/*
 * Renders a recipe into a buffer, whole or split into bands of rows. Both ways end in renderRows,
 * which clears what the image leaves uncovered and has the recipe write the rest.
 */
#include "platform/imaging/RenderContext.h"

#include <algorithm>
#include <cstring>

namespace tempello::imaging {

bool RenderContext::render(const Image& image, PixelBuffer& destination) const {
  if (image.isNull()) return false;
  renderRows(image, destination, 0, destination.height());
  return true;
}

bool RenderContext::render(const Image& image, PixelBuffer& destination, int bands,
                           const ParallelFor& parallelFor) const {
  if (image.isNull()) return false;
  const int height = destination.height();
  bands = std::clamp(bands, 1, std::max(1, height));
  parallelFor(bands, [&](int band) {
    // Each band ends where the next begins: 10 rows in 3 bands give 0 to 3, 3 to 6 and 6 to 10.
    // The wider type keeps the product from overflowing.
    renderRows(image, destination, static_cast<int>(static_cast<long long>(height) * band / bands),
               static_cast<int>(static_cast<long long>(height) * (band + 1) / bands));
  });
  return true;
}

void RenderContext::renderRows(const Image& image, PixelBuffer& destination, int rowBegin, int rowEnd) {
  // Clipping to the destination keeps both side clears below within the row.
  const Extent area = image.extent().intersected({0, rowBegin, destination.width(), rowEnd - rowBegin});
  const std::size_t rowBytes = static_cast<std::size_t>(destination.width()) * 4;
  for (int y = rowBegin; y < rowEnd; ++y) {
    std::uint8_t* row = destination.row(y);
    if (area.isEmpty() || y < area.y || y >= area.y + area.height) {
      std::memset(row, 0, rowBytes);
      continue;
    }
    // Only the sides are cleared here; the covered middle is left for renderArea to write.
    std::memset(row, 0, static_cast<std::size_t>(area.x) * 4);
    const std::size_t coveredEnd = static_cast<std::size_t>(area.x + area.width) * 4;
    std::memset(row + coveredEnd, 0, rowBytes - coveredEnd);
  }
  if (!area.isEmpty()) {
    image.source().renderArea(area, RowTarget{destination.row(area.y) + area.x * 4, destination.bytesPerRow()});
  }
}

}  // namespace tempello::imaging
