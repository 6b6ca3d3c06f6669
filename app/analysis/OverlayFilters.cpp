#include "app/analysis/OverlayFilters.h"

#include "app/analysis/ColorKernelImage.h"

namespace tempello::analysis {

imaging::Image HVFocusPeakingFilter::outputImage() const {
  if (kernel_ == nullptr || inputImage.isNull() || lineImage.isNull() || !colorID) return {};
  return colorKernel(*kernel_, {lineImage, inputImage}, {*colorID}, inputImage.extent());
}

imaging::Image HVStripesHighlightsFilter::outputImage() const {
  if (kernel_ == nullptr || inputImage.isNull() || stripeImage.isNull()) return {};
  return colorKernel(*kernel_, {stripeImage, inputImage}, {}, inputImage.extent());
}

}  // namespace tempello::analysis
