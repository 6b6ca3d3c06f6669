#include "app/camera/engine/FramePipeline.h"

namespace tempello {

FramePipeline::FramePipeline(LongExposureStep& longExposure, RecorderImage recorderImage)
    : longExposure_(longExposure), recorderImage_(std::move(recorderImage)) {}

void FramePipeline::captureOutput(const imaging::PixelBufferPtr& frame) {
  ++framesReceived_;
  if (!frame) return;
  // The plain frame outside a window; inside one the stack, or none when the
  // stacking step failed and the frame is dropped.
  std::optional<imaging::Image> image = longExposure_.process(frame);
  if (!image) return;
  recorderImage_(*image);
  currentCIImage_ = std::move(*image);
  if (preview_ == nullptr) return;
  preview_->draw(currentCIImage_);
  ++framesDrawn_;
}

}  // namespace tempello
