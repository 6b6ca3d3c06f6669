#include "app/engine/FramePipeline.h"

namespace tempello {

FramePipeline::FramePipeline(LongExposureStep& longExposure, const ViewfinderAids& aids, RecorderImage recorderImage)
    : longExposure_(longExposure), aids_(aids), recorderImage_(std::move(recorderImage)) {}

void FramePipeline::captureOutput(const imaging::PixelBufferPtr& frame) {
  ++framesReceived_;
  if (!frame) return;
  const bool stacking = longExposure_.isSlowShutterActive();
  // The plain frame outside a window; inside one the stack, or none when the
  // stacking step failed and the frame is dropped.
  std::optional<imaging::Image> image = longExposure_.process(frame);
  if (!image) return;
  recorderImage_(*image, longExposure_.framesInStack());
  currentCIImage_ = std::move(*image);
  // No aids over a stack: the histogram keeps its last state.
  const Decoration decoration = stacking ? Decoration{} : aids_.aidsFor(*frame);
  if (preview_ == nullptr) return;
  preview_->draw(currentCIImage_, decoration);
  ++framesDrawn_;
}

}  // namespace tempello
