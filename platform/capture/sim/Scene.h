#pragma once

#include "platform/imaging/PixelBuffer.h"

namespace tempello::capture {

// What the simulated camera looks at: draws the scene as it is at a moment.
class Scene {
 public:
  virtual ~Scene() = default;
  // Draws the scene `seconds` after the camera started into the whole buffer.
  // False when nothing can be drawn (an unreadable video file).
  virtual bool render(double seconds, imaging::PixelBuffer& frame) = 0;
};

}  // namespace tempello::capture
