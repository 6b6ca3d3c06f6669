#pragma once

// A simulated lens that writes down every change asked of it, in order, and
// can be made to lack modes: for checking which device calls the manual
// controls make, and when they make none.
#include "platform/capture/SimulatedDevice.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tempello::testing {

class RecordingDevice final : public capture::CaptureDevice {
 public:
  explicit RecordingDevice(capture::SimulatedDevice::Lens lens)
      : device_(std::move(lens), std::make_shared<capture::SceneFeed>()) {}

  // Modes the device claims not to have, by name ("exposure 3", "focus 0", "wb 2", "focus point").
  std::set<std::string> unsupported;
  // The changes asked for, as "lock", "exposureMode 3", "bias 0.000000", ... "unlock".
  std::vector<std::string> calls;
  // Reported instead of the lens's own: a lower highest gain than the lens
  // takes, gains outside the range.
  std::optional<float> claimedMaxGain;
  std::optional<capture::WhiteBalanceGains> reportedGains;

  capture::SimulatedDevice& inner() { return device_; }

  capture::DeviceType deviceType() const override { return device_.deviceType(); }
  std::vector<capture::CaptureFormat> formats() const override { return device_.formats(); }
  capture::CaptureFormat activeFormat() const override { return device_.activeFormat(); }
  capture::DeviceStatus setActiveFormat(const capture::CaptureFormat& format) override {
    return note("format", device_.setActiveFormat(format));
  }
  capture::DeviceStatus lockForConfiguration() override { return note("lock", device_.lockForConfiguration()); }
  void unlockForConfiguration() override {
    calls.push_back("unlock");
    device_.unlockForConfiguration();
  }

  float iso() const override { return device_.iso(); }
  double exposureDuration() const override { return device_.exposureDuration(); }
  float exposureTargetBias() const override { return device_.exposureTargetBias(); }
  float minExposureTargetBias() const override { return device_.minExposureTargetBias(); }
  float maxExposureTargetBias() const override { return device_.maxExposureTargetBias(); }
  capture::ExposureMode exposureMode() const override { return device_.exposureMode(); }
  bool isExposureModeSupported(capture::ExposureMode mode) const override {
    return !unsupported.contains("exposure " + std::to_string(static_cast<int>(mode)));
  }
  capture::DeviceStatus setExposureMode(capture::ExposureMode mode) override {
    return note("exposureMode " + std::to_string(static_cast<int>(mode)), device_.setExposureMode(mode));
  }
  capture::DeviceStatus setExposureModeCustom(std::optional<double> duration, std::optional<float> iso) override {
    return note(std::string("custom ") + (duration ? "duration" : "current") + " " + (iso ? "iso" : "current"),
                device_.setExposureModeCustom(duration, iso));
  }
  capture::DeviceStatus setExposureTargetBias(float bias) override {
    return note("bias " + std::to_string(bias), device_.setExposureTargetBias(bias));
  }
  bool isExposurePointOfInterestSupported() const override { return !unsupported.contains("exposure point"); }
  capture::PointOfInterest exposurePointOfInterest() const override { return device_.exposurePointOfInterest(); }
  capture::DeviceStatus setExposurePointOfInterest(capture::PointOfInterest point) override {
    return note("exposurePoint", device_.setExposurePointOfInterest(point));
  }

  float lensPosition() const override { return device_.lensPosition(); }
  capture::FocusMode focusMode() const override { return device_.focusMode(); }
  bool isFocusModeSupported(capture::FocusMode mode) const override {
    return !unsupported.contains("focus " + std::to_string(static_cast<int>(mode)));
  }
  capture::DeviceStatus setFocusMode(capture::FocusMode mode) override {
    return note("focusMode " + std::to_string(static_cast<int>(mode)), device_.setFocusMode(mode));
  }
  capture::DeviceStatus setFocusModeLocked(float lensPosition) override {
    return note("lensPosition", device_.setFocusModeLocked(lensPosition));
  }
  bool isFocusPointOfInterestSupported() const override { return !unsupported.contains("focus point"); }
  capture::PointOfInterest focusPointOfInterest() const override { return device_.focusPointOfInterest(); }
  capture::DeviceStatus setFocusPointOfInterest(capture::PointOfInterest point) override {
    return note("focusPoint", device_.setFocusPointOfInterest(point));
  }

  capture::WhiteBalanceGains deviceWhiteBalanceGains() const override {
    return reportedGains.value_or(device_.deviceWhiteBalanceGains());
  }
  float maxWhiteBalanceGain() const override { return claimedMaxGain.value_or(device_.maxWhiteBalanceGain()); }
  capture::TemperatureAndTint temperatureAndTintValues(capture::WhiteBalanceGains gains) const override {
    return device_.temperatureAndTintValues(gains);
  }
  capture::WhiteBalanceGains deviceWhiteBalanceGains(capture::TemperatureAndTint values) const override {
    return device_.deviceWhiteBalanceGains(values);
  }
  capture::WhiteBalanceMode whiteBalanceMode() const override { return device_.whiteBalanceMode(); }
  bool isWhiteBalanceModeSupported(capture::WhiteBalanceMode mode) const override {
    return !unsupported.contains("wb " + std::to_string(static_cast<int>(mode)));
  }
  capture::DeviceStatus setWhiteBalanceMode(capture::WhiteBalanceMode mode) override {
    return note("wbMode " + std::to_string(static_cast<int>(mode)), device_.setWhiteBalanceMode(mode));
  }
  capture::DeviceStatus setWhiteBalanceModeLocked(capture::WhiteBalanceGains gains) override {
    return note("gains", device_.setWhiteBalanceModeLocked(gains));
  }

  bool readFrame(double seconds, imaging::PixelBuffer& frame) override { return device_.readFrame(seconds, frame); }

 private:
  // Writes the call down, with "refused" when the device refused it.
  capture::DeviceStatus note(std::string call, capture::DeviceStatus status) {
    calls.push_back(status.ok() ? call : call + " refused");
    return status;
  }

  capture::SimulatedDevice device_;
};

}  // namespace tempello::testing
