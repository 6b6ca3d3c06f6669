/*
 * Simulates one camera lens whose format, exposure, focus and white balance live in a single state
 * guarded by mutex_. Setters go through whenLocked, which refuses them unless lockForConfiguration
 * has been called first; in the automatic exposure modes, meter then derives ISO and shutter time
 * from the format and the bias. readFrame copies the state, has the shared scene drawn with that
 * shutter time and the lens's zoom, and turns the settings into brightness, colour and blur.
 */
#include "platform/capture/SimulatedDevice.h"

#include "platform/capture/SensorResponse.h"
#include "platform/capture/WhiteBalanceModel.h"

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

// Both ends count as inside; a NaN fails both comparisons and so is refused.
bool inRange(double value, double low, double high) { return value >= low && value <= high; }

bool validPoint(PointOfInterest point) { return inRange(point.x, 0, 1) && inRange(point.y, 0, 1); }

DeviceStatus outOfRange(const std::string& what) {
  return DeviceStatus::failure(DeviceError::outOfRange, what + " is outside the device's range");
}

// The gains at which the scene's own light looks neutral, held to the 1..maxGain range that
// setWhiteBalanceModeLocked accepts.
WhiteBalanceGains neutralGains(float maxGain) {
  const WhiteBalanceGains gains = gainsForTemperatureAndTint(SimulatedDevice::kSceneLight);
  auto clamped = [maxGain](float gain) { return std::clamp(gain, 1.0f, maxGain); };
  return {clamped(gains.red), clamped(gains.green), clamped(gains.blue)};
}

}  // namespace

// The lens needs at least one format, since meter reads the active one straight away.
SimulatedDevice::SimulatedDevice(Lens lens, std::shared_ptr<SceneFeed> scene)
    : lens_(std::move(lens)), scene_(std::move(scene)) {
  state_.gains = neutralGains(maxWhiteBalanceGain());
  meter(state_);
}

// Runs `change` with mutex_ held, so the lock check and the change are one step for other threads.
// `change` works on the state it is given and must not call getters such as iso(), which take
// mutex_ themselves.
template <typename Change>
DeviceStatus SimulatedDevice::whenLocked(Change&& change) {
  std::lock_guard lock(mutex_);
  if (state_.locks == 0) {
    return DeviceStatus::failure(DeviceError::notLocked, "the device is not locked for configuration");
  }
  return change(state_);
}

// Picks ISO and duration so that their product meets the target; callers outside the constructor
// hold mutex_. For a target of 10 at 30 frames a second and ISO 50 to 2000, ISO is 300 at 1/30 s.
// A target of 1 would need ISO 30, so ISO stops at 50 and the shutter shortens to 1/50 s.
void SimulatedDevice::meter(State& state) const {
  const CaptureFormat& format = lens_.formats[state.format];
  // Each whole step of bias doubles or halves the target.
  const double target = kReferenceExposure * std::exp2(state.bias);
  // The shutter stays open as long as the frame interval allows, as a video
  // camera's does in low light: moving lights draw continuous trails across
  // frames instead of dashes, and ISO (noise) stays as low as it can.
  const double frameInterval = 1.0 / format.maxFrameRate;
  state.duration = std::clamp(frameInterval, format.minExposureDuration, format.maxExposureDuration);
  state.iso = static_cast<float>(std::clamp(target / state.duration, double{format.minISO}, double{format.maxISO}));
  // Where the ISO range ends, the shutter time makes up the rest.
  state.duration = std::clamp(target / state.iso, format.minExposureDuration, format.maxExposureDuration);
}

// Only later calls to lockForConfiguration are refused; locks already taken still allow changes.
void SimulatedDevice::setHeldElsewhere(bool held) {
  std::lock_guard lock(mutex_);
  state_.heldElsewhere = held;
}

CaptureFormat SimulatedDevice::activeFormat() const {
  std::lock_guard lock(mutex_);
  return lens_.formats[state_.format];
}

DeviceStatus SimulatedDevice::setActiveFormat(const CaptureFormat& format) {
  return whenLocked([&](State& state) {
    const auto found = std::find(lens_.formats.begin(), lens_.formats.end(), format);
    if (found == lens_.formats.end()) {
      return DeviceStatus::failure(DeviceError::unknownFormat, "the format is not one of the device's");
    }
    state.format = static_cast<std::size_t>(found - lens_.formats.begin());
    if (isAutomatic(state.exposureMode)) {
      meter(state);
    } else {
      // A held exposure is not metered again, only brought into the new format's ranges: ISO 1600
      // becomes 800 where the format ends at 800, and the duration does not make up for it.
      state.iso = std::clamp(state.iso, found->minISO, found->maxISO);
      state.duration = std::clamp(state.duration, found->minExposureDuration, found->maxExposureDuration);
    }
    return DeviceStatus::success();
  });
}

DeviceStatus SimulatedDevice::lockForConfiguration() {
  std::lock_guard lock(mutex_);
  if (state_.heldElsewhere) return DeviceStatus::failure(DeviceError::cannotLock, "the camera is in use by another program");
  // Locks are counted, so each successful call needs its own unlock.
  ++state_.locks;
  return DeviceStatus::success();
}

void SimulatedDevice::unlockForConfiguration() {
  std::lock_guard lock(mutex_);
  // Never below zero: whenLocked refuses only a count of exactly 0, so a count of -1 would let
  // changes through and the next lock would bring it back to 0.
  state_.locks = std::max(0, state_.locks - 1);
}

// Each getter copies one value under mutex_; a change may fall between two calls, so values from
// separate calls need not belong together.
float SimulatedDevice::iso() const {
  std::lock_guard lock(mutex_);
  return state_.iso;
}

double SimulatedDevice::exposureDuration() const {
  std::lock_guard lock(mutex_);
  return state_.duration;
}

float SimulatedDevice::exposureTargetBias() const {
  std::lock_guard lock(mutex_);
  return state_.bias;
}

ExposureMode SimulatedDevice::exposureMode() const {
  std::lock_guard lock(mutex_);
  return state_.exposureMode;
}

DeviceStatus SimulatedDevice::setExposureMode(ExposureMode mode) {
  return whenLocked([&](State& state) {
    state.exposureMode = mode;
    // Locked and custom modes keep the ISO and duration last in force.
    if (isAutomatic(mode)) meter(state);
    return DeviceStatus::success();
  });
}

DeviceStatus SimulatedDevice::setExposureModeCustom(std::optional<double> durationSeconds, std::optional<float> iso) {
  return whenLocked([&](State& state) {
    const CaptureFormat& format = lens_.formats[state.format];
    // A value left out keeps its current setting. Both are checked before either is stored, so a
    // refused call changes nothing.
    const double duration = durationSeconds.value_or(state.duration);
    const float sensitivity = iso.value_or(state.iso);
    if (!inRange(duration, format.minExposureDuration, format.maxExposureDuration)) return outOfRange("exposure duration");
    if (!inRange(sensitivity, format.minISO, format.maxISO)) return outOfRange("ISO");
    state.exposureMode = ExposureMode::custom;
    state.duration = duration;
    state.iso = sensitivity;
    return DeviceStatus::success();
  });
}

DeviceStatus SimulatedDevice::setExposureTargetBias(float bias) {
  return whenLocked([&](State& state) {
    if (!inRange(bias, minExposureTargetBias(), maxExposureTargetBias())) return outOfRange("exposure target bias");
    // Stored in every mode, but in locked or custom mode it affects the exposure only once an
    // automatic mode is set.
    state.bias = bias;
    if (isAutomatic(state.exposureMode)) meter(state);
    return DeviceStatus::success();
  });
}

PointOfInterest SimulatedDevice::exposurePointOfInterest() const {
  std::lock_guard lock(mutex_);
  return state_.exposurePoint;
}

DeviceStatus SimulatedDevice::setExposurePointOfInterest(PointOfInterest point) {
  return whenLocked([&](State& state) {
    if (!validPoint(point)) return outOfRange("exposure point of interest");
    // Kept to be read back; meter does not use it, so the exposure stays as it is.
    state.exposurePoint = point;
    return DeviceStatus::success();
  });
}

float SimulatedDevice::lensPosition() const {
  std::lock_guard lock(mutex_);
  return state_.lensPosition;
}

FocusMode SimulatedDevice::focusMode() const {
  std::lock_guard lock(mutex_);
  return state_.focusMode;
}

DeviceStatus SimulatedDevice::setFocusMode(FocusMode mode) {
  return whenLocked([&](State& state) {
    state.focusMode = mode;
    // The scene lies at one distance, so focusing anywhere finds it.
    if (mode != FocusMode::locked) state.lensPosition = kSceneFocusDistance;
    return DeviceStatus::success();
  });
}

DeviceStatus SimulatedDevice::setFocusModeLocked(float lensPosition) {
  return whenLocked([&](State& state) {
    if (!inRange(lensPosition, 0, 1)) return outOfRange("lens position");
    state.focusMode = FocusMode::locked;
    // Any distance from kSceneFocusDistance shows as blur in readFrame.
    state.lensPosition = lensPosition;
    return DeviceStatus::success();
  });
}

PointOfInterest SimulatedDevice::focusPointOfInterest() const {
  std::lock_guard lock(mutex_);
  return state_.focusPoint;
}

DeviceStatus SimulatedDevice::setFocusPointOfInterest(PointOfInterest point) {
  return whenLocked([&](State& state) {
    if (!validPoint(point)) return outOfRange("focus point of interest");
    state.focusPoint = point;
    return DeviceStatus::success();
  });
}

WhiteBalanceGains SimulatedDevice::deviceWhiteBalanceGains() const {
  std::lock_guard lock(mutex_);
  return state_.gains;
}

TemperatureAndTint SimulatedDevice::temperatureAndTintValues(WhiteBalanceGains gains) const {
  return temperatureAndTintForGains(gains);
}

// A plain conversion that reads no state and so takes no lock. The result is not clamped here,
// while setWhiteBalanceModeLocked refuses gains outside its range.
WhiteBalanceGains SimulatedDevice::deviceWhiteBalanceGains(TemperatureAndTint values) const {
  return gainsForTemperatureAndTint(values);
}

WhiteBalanceMode SimulatedDevice::whiteBalanceMode() const {
  std::lock_guard lock(mutex_);
  return state_.whiteBalanceMode;
}

DeviceStatus SimulatedDevice::setWhiteBalanceMode(WhiteBalanceMode mode) {
  return whenLocked([&](State& state) {
    state.whiteBalanceMode = mode;
    // Automatic modes settle at once on the neutral gains; locked keeps the present ones.
    if (mode != WhiteBalanceMode::locked) state.gains = neutralGains(maxWhiteBalanceGain());
    return DeviceStatus::success();
  });
}

DeviceStatus SimulatedDevice::setWhiteBalanceModeLocked(WhiteBalanceGains gains) {
  return whenLocked([&](State& state) {
    for (float gain : {gains.red, gains.green, gains.blue}) {
      if (!inRange(gain, 1, maxWhiteBalanceGain())) return outOfRange("white-balance gain");
    }
    state.whiteBalanceMode = WhiteBalanceMode::locked;
    state.gains = gains;
    return DeviceStatus::success();
  });
}

bool SimulatedDevice::readFrame(double seconds, imaging::PixelBuffer& frame) {
  State state;
  {
    std::lock_guard lock(mutex_);
    // Copied so that drawing runs without mutex_ and setters need not wait for it; a change made
    // meanwhile shows from the next frame.
    state = state_;
  }
  if (!scene_->render(seconds, state.duration, lens_.zoom, frame)) return false;
  const WhiteBalanceGains neutral = neutralGains(maxWhiteBalanceGain());
  SensorResponse response;
  // 1 when ISO times duration equals the reference; a bias of +1 that metering can meet in full
  // gives 2.
  response.exposure = state.iso * state.duration / kReferenceExposure;
  // The scene is drawn as if already balanced, so only the ratio to the neutral gains tints it;
  // equal gains give 1.
  response.red = state.gains.red / neutral.red;
  response.green = state.gains.green / neutral.green;
  response.blue = state.gains.blue / neutral.blue;
  const double focusError = std::abs(state.lensPosition - kSceneFocusDistance);
  // With a short side of 1080, an error of 0.5 gives 21.6, so a radius of 22, while an error of
  // 0.01 gives 0.43 and stays sharp.
  response.blurRadius = static_cast<int>(std::lround(focusError * std::min(frame.width(), frame.height()) * kBlurPerLensError));
  std::lock_guard lock(blurMutex_);
  applySensorResponse(response, frame, blurScratch_);
  return true;
}

}  // namespace tempello::capture
