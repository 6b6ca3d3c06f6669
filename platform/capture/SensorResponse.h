#pragma once

#include "platform/imaging/PixelBuffer.h"

namespace tempello::capture {

// How the simulated sensor turns the scene's light into the delivered picture.
struct SensorResponse {
  double exposure = 1;                       // 1: the scene as drawn; 2: one stop brighter
  float red = 1, green = 1, blue = 1;        // white-balance multipliers, 1 = neutral
  int blurRadius = 0;                        // defocus, in pixels of the frame
};

// Applies the response to a frame holding the scene, in place: brightness and
// colour through one table per channel, then a box blur (two passes each way,
// close to a soft round defocus) whose cost does not grow with the radius.
void applySensorResponse(const SensorResponse& response, imaging::PixelBuffer& frame);

}  // namespace tempello::capture
