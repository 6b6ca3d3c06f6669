#pragma once

#include "platform/compute/Library.h"
#include "platform/imaging/Image.h"

#include <memory>
#include <optional>

namespace tempello::analysis {

// The two viewfinder overlays as filter objects, made anew for every frame.
// Each runs its colour kernel over inputImage's extent; the kernel comes from
// whoever loaded it (HVFilterManager). An output that cannot be made (an input
// or the kernel missing) is a null image.

// The line image's edges drawn over the input in the colour picked by colorID.
class HVFocusPeakingFilter {
 public:
  explicit HVFocusPeakingFilter(std::shared_ptr<const compute::Function> kernel) : kernel_(std::move(kernel)) {}

  imaging::Image inputImage;
  imaging::Image lineImage;
  std::optional<float> colorID;

  // "focusPeakingOverlay" with (lineImage, inputImage, colorID).
  imaging::Image outputImage() const;

 private:
  std::shared_ptr<const compute::Function> kernel_;
};

// The stripe pattern shown over the input's highlights.
class HVStripesHighlightsFilter {
 public:
  explicit HVStripesHighlightsFilter(std::shared_ptr<const compute::Function> kernel) : kernel_(std::move(kernel)) {}

  imaging::Image inputImage;
  imaging::Image stripeImage;

  // "stripesHighlight" with (stripeImage, inputImage).
  imaging::Image outputImage() const;

 private:
  std::shared_ptr<const compute::Function> kernel_;
};

}  // namespace tempello::analysis
