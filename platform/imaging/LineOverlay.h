#pragma once

#include "platform/imaging/Image.h"

namespace tempello::imaging {

struct LineOverlayParameters {
  // Luminance differences from the 3 × 3 mean below this (0 to 1) are smoothed away.
  double noiseLevel = 0.0;
  // How much of the remaining difference from the mean is added back (sharpening).
  double sharpness = 0.2;
  // Gradient magnitude factor: the Sobel gradient scaled so that a luminance
  // step of 1 between neighbours gives 1, times this.
  double edgeIntensity = 2.0;
  // Edge strength at which a line is drawn.
  double threshold = 0.8;
  // Steepness of the ramp from no line to full line around the threshold.
  double contrast = 150;
};

// The input's edges as lines: for each pixel, the luminance is noise-reduced
// and sharpened, its gradient magnitude taken, and a steep ramp around the
// threshold gives the line strength v (0 to 1), written as B = G = R = A =
// 255 · v: white lines on transparent black. A line pixel reaches 128 in its
// colour channels exactly where the edge strength reaches the threshold.
// Pixels outside the input's extent count as copies of the nearest edge pixel.
// The extent is the input's; rendering reads the input band by band.
Image lineOverlay(const Image& input, LineOverlayParameters parameters = {});

}  // namespace tempello::imaging
