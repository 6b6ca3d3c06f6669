#pragma once

#include "platform/imaging/PixelBuffer.h"

#include <cstdint>
#include <vector>

namespace tempello::capture {

// How the simulated sensor turns the scene's light into the delivered picture.
struct SensorResponse {
  double exposure = 1;                       // 1: the scene as drawn; 2: one stop brighter
  float red = 1, green = 1, blue = 1;        // white-balance multipliers, 1 = neutral
  int blurRadius = 0;                        // defocus, in pixels of the frame
};

// The blur's working memory, kept from frame to frame so that a frame does not
// pay for fresh pages (a full-resolution frame needs megabytes of it).
struct BlurScratch {
  std::vector<std::uint8_t> rows;          // the rows blurred along that the column pass still needs
  std::vector<std::uint32_t> rowSums;     // running sums along a row
  std::vector<std::uint32_t> columnSums;  // running sums down the columns
};

// Applies the response to a frame holding the scene, in place: brightness and
// colour through one table per channel, then a box blur (two passes each way,
// close to a soft round defocus) whose cost does not grow with the radius.
// All four channels are blurred, so an opaque frame stays opaque.
void applySensorResponse(const SensorResponse& response, imaging::PixelBuffer& frame, BlurScratch& scratch);

}  // namespace tempello::capture
