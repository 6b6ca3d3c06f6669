#pragma once

#include "platform/imaging/Image.h"
#include "platform/imaging/PixelBuffer.h"

namespace tempello::imaging {

// Turns image recipes into pixels.
class RenderContext {
 public:
  // Renders the image at its own size with its extent's origin at the
  // destination's top-left corner; what the image does not cover is cleared to
  // transparent black. False if the image is null.
  bool render(const Image& image, PixelBuffer& destination) const;
};

}  // namespace tempello::imaging
