#pragma once

#include "platform/capture/CaptureTypes.h"
#include "platform/imaging/PixelBuffer.h"

#include <optional>
#include <vector>

namespace tempello::capture {

// One camera of the device: its formats and the exposure, focus and white
// balance controls. Reading is always allowed; every change needs the device
// locked with lockForConfiguration() first and is otherwise refused with
// DeviceError::notLocked, the state unchanged.
//
// Targets outside the device's range are refused (DeviceError::outOfRange),
// never clamped: the caller decides how to bring a value into range.
// Implementations are safe to read from the frame queue while the controls
// change on another thread.
class CaptureDevice {
 public:
  virtual ~CaptureDevice() = default;

  virtual DeviceType deviceType() const = 0;

  // Ordered as the device lists them; the last is the full-resolution one.
  virtual std::vector<CaptureFormat> formats() const = 0;
  virtual CaptureFormat activeFormat() const = 0;
  // Only one of formats(); ISO and exposure duration are brought into the new
  // format's range.
  virtual DeviceStatus setActiveFormat(const CaptureFormat& format) = 0;

  virtual DeviceStatus lockForConfiguration() = 0;
  virtual void unlockForConfiguration() = 0;

  // Exposure. In the automatic modes the device picks ISO and duration itself,
  // aiming at the target bias.
  virtual float iso() const = 0;
  virtual double exposureDuration() const = 0;  // seconds
  virtual float exposureTargetBias() const = 0;
  virtual float minExposureTargetBias() const = 0;
  virtual float maxExposureTargetBias() const = 0;
  virtual ExposureMode exposureMode() const = 0;
  virtual bool isExposureModeSupported(ExposureMode mode) const = 0;
  virtual DeviceStatus setExposureMode(ExposureMode mode) = 0;
  // Custom exposure; an absent value keeps the current one.
  virtual DeviceStatus setExposureModeCustom(std::optional<double> durationSeconds, std::optional<float> iso) = 0;
  virtual DeviceStatus setExposureTargetBias(float bias) = 0;
  virtual bool isExposurePointOfInterestSupported() const = 0;
  virtual PointOfInterest exposurePointOfInterest() const = 0;
  virtual DeviceStatus setExposurePointOfInterest(PointOfInterest point) = 0;

  // Focus: lens position 0 (nearest) to 1 (farthest).
  virtual float lensPosition() const = 0;
  virtual FocusMode focusMode() const = 0;
  virtual bool isFocusModeSupported(FocusMode mode) const = 0;
  virtual DeviceStatus setFocusMode(FocusMode mode) = 0;
  virtual DeviceStatus setFocusModeLocked(float lensPosition) = 0;
  virtual bool isFocusPointOfInterestSupported() const = 0;
  virtual PointOfInterest focusPointOfInterest() const = 0;
  virtual DeviceStatus setFocusPointOfInterest(PointOfInterest point) = 0;

  // White balance: each gain lies in 1..maxWhiteBalanceGain().
  virtual WhiteBalanceGains deviceWhiteBalanceGains() const = 0;
  virtual float maxWhiteBalanceGain() const = 0;
  virtual TemperatureAndTint temperatureAndTintValues(WhiteBalanceGains gains) const = 0;
  // May lie outside 1..maxWhiteBalanceGain(); the caller brings them into range.
  virtual WhiteBalanceGains deviceWhiteBalanceGains(TemperatureAndTint values) const = 0;
  virtual WhiteBalanceMode whiteBalanceMode() const = 0;
  virtual bool isWhiteBalanceModeSupported(WhiteBalanceMode mode) const = 0;
  virtual DeviceStatus setWhiteBalanceMode(WhiteBalanceMode mode) = 0;
  virtual DeviceStatus setWhiteBalanceModeLocked(WhiteBalanceGains gains) = 0;

  // What the sensor sees `seconds` after the capture started, with the current
  // settings, drawn into the whole frame (any size). False when nothing can be
  // read. Called by the session on its delivery thread.
  virtual bool readFrame(double seconds, imaging::PixelBuffer& frame) = 0;
};

}  // namespace tempello::capture
