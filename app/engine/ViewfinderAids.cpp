#include "app/engine/ViewfinderAids.h"

namespace tempello {

namespace {

// The colour the preview outlines sharp edges with.
constexpr float kPeakingColorID = 1;
// The stripes stay fixed to the picture: they never move between frames.
constexpr int kStripesPhase = 0;

}  // namespace

ViewfinderAids::ViewfinderAids(std::filesystem::path filterLibrary) : filters_(std::move(filterLibrary)) {}

bool ViewfinderAids::setFocusPeakingShowing(bool on) {
  const bool can = !on || filters_.prepareFocusPeaking();
  isFocusPeakingShowing_ = on && can;
  return can;
}

bool ViewfinderAids::setHighlightShowing(bool on) {
  const bool can = !on || filters_.prepareHighlightStripes();
  isHighlightShowing_ = on && can;
  return can;
}

Decoration ViewfinderAids::aidsFor(const imaging::PixelBuffer& frame) const {
  if (isShowingHisto_ && histogramHandler_) histogramHandler_(analysis::computeHistogram(frame));
  const bool peaking = isFocusPeakingShowing_;
  const bool stripes = isHighlightShowing_;
  if (!peaking && !stripes) return {};
  return [this, peaking, stripes](const imaging::Image& fitted) {
    imaging::Image decorated = fitted;
    if (peaking) decorated = filters_.applyFocusPeaking(decorated, kPeakingColorID);
    if (stripes) decorated = filters_.applyHighlightStripes(decorated, kStripesPhase, fitted.extent());
    return decorated;
  };
}

}  // namespace tempello
