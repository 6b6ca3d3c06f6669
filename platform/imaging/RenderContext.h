#pragma once

#include "platform/imaging/Image.h"
#include "platform/imaging/PixelBuffer.h"

#include <functional>

namespace tempello::imaging {

// Turns image recipes into pixels.
class RenderContext {
 public:
  // Runs band(i) for every i in [0, count) and returns when all have run; the
  // bands may run side by side.
  using ParallelFor = std::function<void(int count, const std::function<void(int)>& band)>;

  // Renders the image in the destination's coordinates (the image's pixel
  // (x, y) lands on the destination's (x, y)); what the image does not cover
  // is cleared to transparent black. False if the image is null.
  bool render(const Image& image, PixelBuffer& destination) const;
  // The same picture, made in `bands` bands of rows handed to `parallelFor`.
  // Image recipes only read what they were made from, so bands of one image
  // can be rendered side by side.
  bool render(const Image& image, PixelBuffer& destination, int bands, const ParallelFor& parallelFor) const;

 private:
  // Rows [rowBegin, rowEnd) of the destination.
  static void renderRows(const Image& image, PixelBuffer& destination, int rowBegin, int rowEnd);
};

}  // namespace tempello::imaging
