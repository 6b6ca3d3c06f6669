#include "platform/capture/sim/SimulatedSensor.h"

#include "platform/capture/WhiteBalanceModel.h"
#include "platform/capture/sim/FrameSource.h"
#include "platform/capture/sim/SensorResponse.h"

#include <algorithm>
#include <cmath>

namespace tempello::capture {

namespace {

// Defocus blur radius per unit of lens-position error, as a share of the frame's short side.
// Rounded to whole pixels, so a small error stays sharp: the depth of field.
constexpr double kBlurPerLensError = 0.04;

bool isAutomatic(ExposureMode mode) {
  return mode == ExposureMode::autoExpose || mode == ExposureMode::continuousAutoExposure;
}

constexpr float kMaxWhiteBalanceGain = 4;

DeviceCapabilities capabilitiesOf(const SimulatedSensor::Lens& lens) {
  return {.type = lens.type,
          .formats = lens.formats,
          .exposureModes = {ExposureMode::locked, ExposureMode::autoExpose, ExposureMode::continuousAutoExposure,
                            ExposureMode::custom},
          .focusModes = {FocusMode::locked, FocusMode::autoFocus, FocusMode::continuousAutoFocus},
          .whiteBalanceModes = {WhiteBalanceMode::locked, WhiteBalanceMode::autoWhiteBalance,
                                WhiteBalanceMode::continuousAutoWhiteBalance},
          .minExposureTargetBias = -8,
          .maxExposureTargetBias = 8,
          .exposurePointOfInterest = true,
          .focusPointOfInterest = true,
          .maxWhiteBalanceGain = kMaxWhiteBalanceGain};
}

// The sensor's picture as a scene for FrameSource's steady clock. Its clock
// goes on from `startSeconds`, so a restarted stream continues the scene
// instead of replaying it from the beginning.
class SensorReadout final : public Scene {
 public:
  SensorReadout(SimulatedSensor& sensor, double startSeconds) : sensor_(sensor), startSeconds_(startSeconds) {}
  bool render(double seconds, imaging::PixelBuffer& frame) override {
    return sensor_.readFrame(startSeconds_ + seconds, frame);
  }

 private:
  SimulatedSensor& sensor_;
  double startSeconds_;
};

WhiteBalanceGains neutralGains(float maxGain) {
  const WhiteBalanceGains gains = gainsForTemperatureAndTint(SimulatedSensor::kSceneLight);
  auto clamped = [maxGain](float gain) { return std::clamp(gain, 1.0f, maxGain); };
  return {clamped(gains.red), clamped(gains.green), clamped(gains.blue)};
}

}  // namespace

SimulatedSensor::SimulatedSensor(Lens lens, std::shared_ptr<SceneFeed> scene)
    : zoom_(lens.zoom), capabilities_(capabilitiesOf(lens)), scene_(std::move(scene)) {
  settings_.lensPosition = kSceneFocusDistance;
  settings_.whiteBalanceGains = neutralGains(kMaxWhiteBalanceGain);
  meter(settings_);
}

void SimulatedSensor::meter(DeviceSettings& settings) const {
  const CaptureFormat& format = capabilities_.formats[settings.format];
  const double target = kReferenceExposure * std::exp2(settings.exposureTargetBias);
  // The shutter stays open as long as the frame interval allows, as a video
  // camera's does in low light: moving lights draw continuous trails across
  // frames instead of dashes, and ISO (noise) stays as low as it can.
  const double frameInterval = 1.0 / format.maxFrameRate;
  double duration = std::clamp(frameInterval, format.minExposureDuration, format.maxExposureDuration);
  settings.iso = static_cast<float>(std::clamp(target / duration, double{format.minISO}, double{format.maxISO}));
  // Where the ISO range ends, the shutter time makes up the rest.
  settings.exposureDuration = std::clamp(target / settings.iso, format.minExposureDuration, format.maxExposureDuration);
}

void SimulatedSensor::setHeldElsewhere(bool held) {
  std::lock_guard lock(mutex_);
  heldElsewhere_ = held;
}

DeviceSettings SimulatedSensor::settings() const {
  std::lock_guard lock(mutex_);
  return settings_;
}

DeviceStatus SimulatedSensor::apply(const DeviceSettings& wanted) {
  std::lock_guard lock(mutex_);
  settings_ = wanted;
  if (isAutomatic(settings_.exposureMode)) meter(settings_);
  // The scene lies at one distance, so focusing anywhere finds it.
  if (settings_.focusMode != FocusMode::locked) settings_.lensPosition = kSceneFocusDistance;
  if (settings_.whiteBalanceMode != WhiteBalanceMode::locked) {
    settings_.whiteBalanceGains = neutralGains(kMaxWhiteBalanceGain);
  }
  return DeviceStatus::success();
}

DeviceStatus SimulatedSensor::claim() {
  std::lock_guard lock(mutex_);
  if (heldElsewhere_) return DeviceStatus::failure(DeviceError::cannotLock, "the camera is in use by another program");
  return DeviceStatus::success();
}

std::unique_ptr<FrameStream> SimulatedSensor::openStream(StreamRequest request) {
  const double framesPerSecond = capabilities_.formats[settings().format].maxFrameRate;
  auto source = std::make_unique<FrameSource>(std::make_unique<SensorReadout>(*this, request.startSeconds),
                                              request.size.width, request.size.height, framesPerSecond);
  source->start(*request.queue, std::move(request.handler));
  return source;
}

bool SimulatedSensor::readFrame(double seconds, imaging::PixelBuffer& frame) {
  const DeviceSettings state = settings();
  if (!scene_->render(seconds, state.exposureDuration, zoom_, frame)) return false;
  const WhiteBalanceGains neutral = neutralGains(kMaxWhiteBalanceGain);
  SensorResponse response;
  response.exposure = state.iso * state.exposureDuration / kReferenceExposure;
  response.red = state.whiteBalanceGains.red / neutral.red;
  response.green = state.whiteBalanceGains.green / neutral.green;
  response.blue = state.whiteBalanceGains.blue / neutral.blue;
  const double focusError = std::abs(state.lensPosition - kSceneFocusDistance);
  response.blurRadius = static_cast<int>(std::lround(focusError * std::min(frame.width(), frame.height()) * kBlurPerLensError));
  std::lock_guard lock(blurMutex_);
  applySensorResponse(response, frame, blurScratch_);
  return true;
}

}  // namespace tempello::capture
