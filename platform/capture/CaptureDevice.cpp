#include "platform/capture/CaptureDevice.h"

#include "platform/capture/WhiteBalanceModel.h"

#include <algorithm>

namespace tempello::capture {

namespace {

bool inRange(double value, double low, double high) { return value >= low && value <= high; }

bool validPoint(PointOfInterest point) { return inRange(point.x, 0, 1) && inRange(point.y, 0, 1); }

DeviceStatus outOfRange(const std::string& what) {
  return DeviceStatus::failure(DeviceError::outOfRange, what + " is outside the device's range");
}

DeviceStatus unsupported(const std::string& what) {
  return DeviceStatus::failure(DeviceError::unsupportedMode, what + " is not supported by the device");
}

template <typename Mode>
bool contains(const std::vector<Mode>& modes, Mode mode) {
  return std::find(modes.begin(), modes.end(), mode) != modes.end();
}

}  // namespace

CaptureDevice::CaptureDevice(std::unique_ptr<CameraBackend> backend) : backend_(std::move(backend)) {}

template <typename Change>
DeviceStatus CaptureDevice::whenLocked(Change&& change) {
  std::lock_guard lock(mutex_);
  if (locks_ == 0) return DeviceStatus::failure(DeviceError::notLocked, "the device is not locked for configuration");
  DeviceSettings settings = backend_->settings();
  if (DeviceStatus status = change(settings); !status.ok()) return status;
  return backend_->apply(settings);
}

CaptureFormat CaptureDevice::activeFormat() const { return formats()[backend_->settings().format]; }

DeviceStatus CaptureDevice::setActiveFormat(const CaptureFormat& format) {
  return whenLocked([&](DeviceSettings& settings) {
    const auto found = std::find(formats().begin(), formats().end(), format);
    if (found == formats().end()) {
      return DeviceStatus::failure(DeviceError::unknownFormat, "the format is not one of the device's");
    }
    settings.format = static_cast<std::size_t>(found - formats().begin());
    settings.iso = std::clamp(settings.iso, found->minISO, found->maxISO);
    settings.exposureDuration = std::clamp(settings.exposureDuration, found->minExposureDuration,
                                           found->maxExposureDuration);
    return DeviceStatus::success();
  });
}

DeviceStatus CaptureDevice::lockForConfiguration() {
  std::lock_guard lock(mutex_);
  if (DeviceStatus status = backend_->claim(); !status.ok()) return status;
  ++locks_;
  return DeviceStatus::success();
}

void CaptureDevice::unlockForConfiguration() {
  std::lock_guard lock(mutex_);
  if (locks_ == 0) return;
  --locks_;
  backend_->release();
}

bool CaptureDevice::isExposureModeSupported(ExposureMode mode) const {
  return contains(capabilities().exposureModes, mode);
}

DeviceStatus CaptureDevice::setExposureMode(ExposureMode mode) {
  return whenLocked([&](DeviceSettings& settings) {
    if (!isExposureModeSupported(mode)) return unsupported("the exposure mode");
    settings.exposureMode = mode;
    return DeviceStatus::success();
  });
}

DeviceStatus CaptureDevice::setExposureModeCustom(std::optional<double> durationSeconds, std::optional<float> iso) {
  return whenLocked([&](DeviceSettings& settings) {
    if (!isExposureModeSupported(ExposureMode::custom)) return unsupported("custom exposure");
    const CaptureFormat& format = formats()[settings.format];
    const double duration = durationSeconds.value_or(settings.exposureDuration);
    const float sensitivity = iso.value_or(settings.iso);
    if (!inRange(duration, format.minExposureDuration, format.maxExposureDuration)) return outOfRange("exposure duration");
    if (!inRange(sensitivity, format.minISO, format.maxISO)) return outOfRange("ISO");
    settings.exposureMode = ExposureMode::custom;
    settings.exposureDuration = duration;
    settings.iso = sensitivity;
    return DeviceStatus::success();
  });
}

DeviceStatus CaptureDevice::setExposureTargetBias(float bias) {
  return whenLocked([&](DeviceSettings& settings) {
    if (!inRange(bias, minExposureTargetBias(), maxExposureTargetBias())) return outOfRange("exposure target bias");
    settings.exposureTargetBias = bias;
    return DeviceStatus::success();
  });
}

DeviceStatus CaptureDevice::setExposurePointOfInterest(PointOfInterest point) {
  return whenLocked([&](DeviceSettings& settings) {
    if (!isExposurePointOfInterestSupported()) return unsupported("an exposure point of interest");
    if (!validPoint(point)) return outOfRange("exposure point of interest");
    settings.exposurePointOfInterest = point;
    return DeviceStatus::success();
  });
}

bool CaptureDevice::isFocusModeSupported(FocusMode mode) const { return contains(capabilities().focusModes, mode); }

DeviceStatus CaptureDevice::setFocusMode(FocusMode mode) {
  return whenLocked([&](DeviceSettings& settings) {
    if (!isFocusModeSupported(mode)) return unsupported("the focus mode");
    settings.focusMode = mode;
    return DeviceStatus::success();
  });
}

DeviceStatus CaptureDevice::setFocusModeLocked(float lensPosition) {
  return whenLocked([&](DeviceSettings& settings) {
    if (!isFocusModeSupported(FocusMode::locked)) return unsupported("a locked focus");
    if (!inRange(lensPosition, 0, 1)) return outOfRange("lens position");
    settings.focusMode = FocusMode::locked;
    settings.lensPosition = lensPosition;
    return DeviceStatus::success();
  });
}

DeviceStatus CaptureDevice::setFocusPointOfInterest(PointOfInterest point) {
  return whenLocked([&](DeviceSettings& settings) {
    if (!isFocusPointOfInterestSupported()) return unsupported("a focus point of interest");
    if (!validPoint(point)) return outOfRange("focus point of interest");
    settings.focusPointOfInterest = point;
    return DeviceStatus::success();
  });
}

TemperatureAndTint CaptureDevice::temperatureAndTintValues(WhiteBalanceGains gains) const {
  return temperatureAndTintForGains(gains);
}

WhiteBalanceGains CaptureDevice::deviceWhiteBalanceGains(TemperatureAndTint values) const {
  return gainsForTemperatureAndTint(values);
}

bool CaptureDevice::isWhiteBalanceModeSupported(WhiteBalanceMode mode) const {
  return contains(capabilities().whiteBalanceModes, mode);
}

DeviceStatus CaptureDevice::setWhiteBalanceMode(WhiteBalanceMode mode) {
  return whenLocked([&](DeviceSettings& settings) {
    if (!isWhiteBalanceModeSupported(mode)) return unsupported("the white-balance mode");
    settings.whiteBalanceMode = mode;
    return DeviceStatus::success();
  });
}

DeviceStatus CaptureDevice::setWhiteBalanceModeLocked(WhiteBalanceGains gains) {
  return whenLocked([&](DeviceSettings& settings) {
    if (!isWhiteBalanceModeSupported(WhiteBalanceMode::locked)) return unsupported("a locked white balance");
    for (float gain : {gains.red, gains.green, gains.blue}) {
      if (!inRange(gain, 1, maxWhiteBalanceGain())) return outOfRange("white-balance gain");
    }
    settings.whiteBalanceMode = WhiteBalanceMode::locked;
    settings.whiteBalanceGains = gains;
    return DeviceStatus::success();
  });
}

}  // namespace tempello::capture
