#include "app/recording/LongExposureStep.h"

namespace tempello {

LongExposureStep::LongExposureStep(HVMetalManager& manager, std::function<int()> captureSpeed)
    : manager_(manager), captureSpeed_(std::move(captureSpeed)) {}

std::optional<imaging::Image> LongExposureStep::process(const imaging::PixelBufferPtr& frame) {
  const imaging::Image plain = imaging::Image::fromPixelBuffer(frame);
  if (!isSlowShutterActive_) {
    state_.slowIncrement = 0;  // the next window starts a new stack
    return plain;
  }
  const SlowShutterMode mode = slowShutterMode_;
  const int speed = mode == SlowShutterMode::motionBlur ? captureSpeed_() : 0;
  return manager_.stackFrame(frame, plain, state_, mode, speed);
}

}  // namespace tempello
