#pragma once

#include "platform/capture/CameraBackend.h"
#include "platform/capture/CaptureTypes.h"

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tempello::capture {

// One camera of the device: its formats and the exposure, focus and white
// balance controls, over a backend (the simulated sensor or a real camera)
// that supplies what it has and takes the settings. Reading is always allowed;
// every change needs the device locked with lockForConfiguration() first and
// is otherwise refused with DeviceError::notLocked, the state unchanged.
//
// Targets outside the device's range are refused (DeviceError::outOfRange),
// never clamped: the caller decides how to bring a value into range. A mode
// the backend lacks is refused with DeviceError::unsupportedMode. Safe to read
// from the frame queue while the controls change on another thread.
class CaptureDevice {
 public:
  explicit CaptureDevice(std::unique_ptr<CameraBackend> backend);

  DeviceType deviceType() const { return capabilities().type; }

  // Ordered as the device lists them; the last is the full-resolution one.
  const std::vector<CaptureFormat>& formats() const { return capabilities().formats; }
  CaptureFormat activeFormat() const;
  // Only one of formats(); ISO and exposure duration are brought into the new
  // format's range.
  DeviceStatus setActiveFormat(const CaptureFormat& format);

  DeviceStatus lockForConfiguration();
  void unlockForConfiguration();

  // Exposure. In the automatic modes the device picks ISO and duration itself,
  // aiming at the target bias.
  float iso() const { return backend_->settings().iso; }
  double exposureDuration() const { return backend_->settings().exposureDuration; }  // seconds
  float exposureTargetBias() const { return backend_->settings().exposureTargetBias; }
  float minExposureTargetBias() const { return capabilities().minExposureTargetBias; }
  float maxExposureTargetBias() const { return capabilities().maxExposureTargetBias; }
  ExposureMode exposureMode() const { return backend_->settings().exposureMode; }
  bool isExposureModeSupported(ExposureMode mode) const;
  DeviceStatus setExposureMode(ExposureMode mode);
  // Custom exposure; an absent value keeps the current one.
  DeviceStatus setExposureModeCustom(std::optional<double> durationSeconds, std::optional<float> iso);
  DeviceStatus setExposureTargetBias(float bias);
  bool isExposurePointOfInterestSupported() const { return capabilities().exposurePointOfInterest; }
  PointOfInterest exposurePointOfInterest() const { return backend_->settings().exposurePointOfInterest; }
  DeviceStatus setExposurePointOfInterest(PointOfInterest point);

  // Focus: lens position 0 (nearest) to 1 (farthest).
  float lensPosition() const { return backend_->settings().lensPosition; }
  FocusMode focusMode() const { return backend_->settings().focusMode; }
  bool isFocusModeSupported(FocusMode mode) const;
  DeviceStatus setFocusMode(FocusMode mode);
  DeviceStatus setFocusModeLocked(float lensPosition);
  bool isFocusPointOfInterestSupported() const { return capabilities().focusPointOfInterest; }
  PointOfInterest focusPointOfInterest() const { return backend_->settings().focusPointOfInterest; }
  DeviceStatus setFocusPointOfInterest(PointOfInterest point);

  // White balance: each gain lies in 1..maxWhiteBalanceGain().
  WhiteBalanceGains deviceWhiteBalanceGains() const { return backend_->settings().whiteBalanceGains; }
  float maxWhiteBalanceGain() const { return capabilities().maxWhiteBalanceGain; }
  TemperatureAndTint temperatureAndTintValues(WhiteBalanceGains gains) const;
  // May lie outside 1..maxWhiteBalanceGain(); the caller brings them into range.
  WhiteBalanceGains deviceWhiteBalanceGains(TemperatureAndTint values) const;
  WhiteBalanceMode whiteBalanceMode() const { return backend_->settings().whiteBalanceMode; }
  bool isWhiteBalanceModeSupported(WhiteBalanceMode mode) const;
  DeviceStatus setWhiteBalanceMode(WhiteBalanceMode mode);
  DeviceStatus setWhiteBalanceModeLocked(WhiteBalanceGains gains);

  const DeviceCapabilities& capabilities() const { return backend_->capabilities(); }
  CameraBackend& backend() const { return *backend_; }

 private:
  // Runs `change` on a copy of the settings when the device is locked; when
  // it succeeds, the backend takes the changed settings.
  template <typename Change>
  DeviceStatus whenLocked(Change&& change);

  const std::unique_ptr<CameraBackend> backend_;
  std::mutex mutex_;  // one change at a time
  int locks_ = 0;
};

}  // namespace tempello::capture
