#pragma once

#include "platform/compute/KernelAbi.h"

#include <array>
#include <cstdint>

// The colour kernels of the "default" library: one BGRA8 row at a time, inputs
// and output at the same positions. Called with fewer inputs than they read,
// they write nothing.
namespace tempello::kernels {

// A pixel is a highlight when its luma reaches this (95 %), as a video
// camera's zebra marks it: white and near-white areas, not saturated colours
// such as a red sign, a blue sky or focus peaking's coloured outlines.
inline constexpr std::uint8_t kHighlightLevel = 242;

// Luma of a BGRA8 pixel in 8-bit fixed point, Rec. 709 weights
// (0.2126 R + 0.7152 G + 0.0722 B as 54, 183 and 19 of 256): exact for greys.
inline std::uint8_t lumaOf(const std::uint8_t* bgra) {
  return static_cast<std::uint8_t>((19 * bgra[0] + 183 * bgra[1] + 54 * bgra[2] + 128) >> 8);
}

// Inputs (stripe image, input image). Highlights show the stripe pixel laid
// over the input with the stripe's own alpha:
//   out = (stripe * a + input * (255 - a)) / 255, rounded, alpha kept from the input;
// everything else is the input unchanged.
void stripesHighlight(const std::uint8_t* const* inputs, std::int32_t inputCount, const float* scalars,
                      std::int32_t scalarCount, std::uint8_t* output, std::int32_t count, std::int32_t x,
                      std::int32_t y);

// The line image marks an edge where its brightest colour channel reaches this.
inline constexpr std::uint8_t kEdgeLevel = 128;

// Peaking colours by id, as B, G, R, A: 0 white, 1 red, 2 yellow, 3 blue, 4 green.
// An id outside the table (or none given) means red.
inline constexpr int kDefaultPeakingColor = 1;
inline constexpr std::array<std::array<std::uint8_t, 4>, 5> kPeakingColors{{
    {255, 255, 255, 255},
    {0, 0, 255, 255},
    {0, 255, 255, 255},
    {255, 0, 0, 255},
    {0, 255, 0, 255},
}};

// Inputs (line image, input image), scalar 0 the colour id. Edges take the
// peaking colour, opaque; everything else is the input unchanged.
void focusPeakingOverlay(const std::uint8_t* const* inputs, std::int32_t inputCount, const float* scalars,
                         std::int32_t scalarCount, std::uint8_t* output, std::int32_t count, std::int32_t x,
                         std::int32_t y);

}  // namespace tempello::kernels
