#pragma once

#include "platform/imaging/Image.h"

#include <array>
#include <cstdint>

namespace tempello::imaging {

// A colour as B, G, R, A, 8 bits each.
using Bgra = std::array<std::uint8_t, 4>;

struct StripesParameters {
  // A stripe of color0 starts at x = centerX; the stripes are vertical, so
  // centerY changes nothing.
  double centerX = 0;
  double centerY = 0;
  Bgra color0{255, 255, 255, 255};
  Bgra color1{0, 0, 0, 255};
  // 1: hard edges; lower values blend the colours over a band of
  // (1 - sharpness) · width around each edge.
  double sharpness = 1;
  // Each stripe's width in pixels; the pattern repeats every 2 · width.
  double width = 20;
};

// Vertical stripes of color0 and color1 over the whole plane (kInfiniteExtent).
// Each pixel takes the colour at its centre. None for a width that is not
// positive.
Image stripes(StripesParameters parameters = {});

}  // namespace tempello::imaging
