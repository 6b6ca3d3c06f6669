#include "app/recording/LongExposureStep.h"

namespace tempello {

LongExposureStep::LongExposureStep(HVMetalManager& manager, std::function<int()> captureSpeed)
    : manager_(manager), captureSpeed_(std::move(captureSpeed)) {}

std::optional<imaging::Image> LongExposureStep::process(const imaging::PixelBufferPtr& frame) {
  const imaging::Image plain = imaging::Image::fromPixelBuffer(frame);
  if (!isSlowShutterActive_) {
    state_.slowIncrement = 0;  // the next window starts a new stack
    if (const int preparing = preparing_.exchange(0); preparing != 0) {
      const auto mode = static_cast<SlowShutterMode>(preparing - 1);
      manager_.prepareStacking(mode, mode == SlowShutterMode::motionBlur ? captureSpeed_() : 0, frame->width(),
                               frame->height());
      prepared_ = true;
    }
    return plain;
  }
  const SlowShutterMode mode = slowShutterMode_;
  const int speed = mode == SlowShutterMode::motionBlur ? captureSpeed_() : 0;
  return manager_.stackFrame(frame, plain, state_, mode, speed);
}

}  // namespace tempello
