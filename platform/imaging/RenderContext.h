#pragma once

#include "platform/imaging/Image.h"
#include "platform/imaging/PixelBuffer.h"

namespace tempello::imaging {

// Turns image recipes into pixels.
class RenderContext {
 public:
  // Renders the image in the destination's coordinates (the image's pixel
  // (x, y) lands on the destination's (x, y)); what the image does not cover
  // is cleared to transparent black. False if the image is null.
  bool render(const Image& image, PixelBuffer& destination) const;
};

}  // namespace tempello::imaging
