#include "app/engine/ManualControls.h"

#include "app/engine/ManualValueTables.h"
#include "app/model/DecimalText.h"
#include "platform/base/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tempello {

namespace {

using capture::CaptureDevice;
using capture::DeviceStatus;
using capture::ExposureMode;
using capture::FocusMode;
using capture::WhiteBalanceGains;
using capture::WhiteBalanceMode;

// Exposure times are asked for in units of 1/100000 s.
constexpr double kExposureTimescale = 100000;

std::string formatted(const char* format, double value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Runs the device calls in order until one is refused; the first refusal.
template <typename... Calls>
DeviceStatus inOrder(Calls&&... calls) {
  DeviceStatus status = DeviceStatus::success();
  ((status = status.ok() ? calls() : status), ...);
  return status;
}

// Makes `change` with the device locked. A failed lock or a refused call
// writes one console line; true when every call went through.
template <typename Change>
bool withLockedDevice(CaptureDevice& device, Change&& change) {
  if (const DeviceStatus lock = device.lockForConfiguration(); !lock.ok()) {
    logLine("Could not lock device for configuration: " + lock.message());
    return false;
  }
  const DeviceStatus status = change();
  device.unlockForConfiguration();
  if (!status.ok()) logLine("The camera refused a manual setting: " + status.message());
  return status.ok();
}

bool onWheel(int step, int highestStep) { return step >= 0 && step <= highestStep; }

}  // namespace

ManualControls::ManualControls(std::function<CaptureDevice*()> device) : device_(std::move(device)) {}

WheelPlacement ManualControls::select(CameraSettingsSelected setting) {
  CaptureDevice* device = device_();
  if (device == nullptr) return {};
  switch (setting) {
    case CameraSettingsSelected::none:
      return {};
    case CameraSettingsSelected::iso: {
      const capture::CaptureFormat format = device->activeFormat();
      isoArray_ = isoSteps(format.minISO, format.maxISO);
      return {static_cast<int>(isoArray_.size()) - 1, static_cast<double>(nearestIndex(isoArray_, device->iso()))};
    }
    case CameraSettingsSelected::shutterSpeed: {
      const auto& table = shutterDenominators();
      return {static_cast<int>(table.size()) - 1,
              static_cast<double>(nearestIndex(table, 1.0 / device->exposureDuration()))};
    }
    case CameraSettingsSelected::exposureBias: {
      const int highest = biasHighestStep(device->minExposureTargetBias(), device->maxExposureTargetBias());
      return {highest, biasStartStep(highest, device->exposureTargetBias())};
    }
    case CameraSettingsSelected::focus:
      return {kFocusHighestStep, focusStartStep(device->lensPosition())};
    case CameraSettingsSelected::whiteBalance: {
      const float kelvin = device->temperatureAndTintValues(device->deviceWhiteBalanceGains()).temperature;
      return {kWhiteBalanceHighestStep, static_cast<double>(whiteBalanceStartStep(kelvin))};
    }
  }
  return {};
}

std::optional<std::string> ManualControls::apply(CameraSettingsSelected setting, int step) {
  CaptureDevice* device = device_();
  if (device == nullptr) return std::nullopt;
  switch (setting) {
    case CameraSettingsSelected::none:
      return std::nullopt;
    case CameraSettingsSelected::exposureBias:
      return applyExposureBias(*device, step);
    case CameraSettingsSelected::focus:
      applyFocus(*device, step);
      return std::nullopt;
    case CameraSettingsSelected::iso: {
      if (!onWheel(step, static_cast<int>(isoArray_.size()) - 1)) return std::nullopt;
      const capture::CaptureFormat format = device->activeFormat();
      return applyCustomExposure(*device, std::nullopt,
                                 std::clamp(isoArray_[static_cast<std::size_t>(step)], format.minISO, format.maxISO));
    }
    case CameraSettingsSelected::shutterSpeed: {
      if (!onWheel(step, static_cast<int>(shutterDenominators().size()) - 1)) return std::nullopt;
      const capture::CaptureFormat format = device->activeFormat();
      // Clamped after the rounding to the timescale, which may step outside.
      const double seconds = std::round(shutterSecondsForStep(step) * kExposureTimescale) / kExposureTimescale;
      return applyCustomExposure(*device,
                                 std::clamp(seconds, format.minExposureDuration, format.maxExposureDuration),
                                 std::nullopt);
    }
    case CameraSettingsSelected::whiteBalance:
      applyWhiteBalance(*device, step);
      return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::string> ManualControls::applyExposureBias(CaptureDevice& device, int step) {
  if (!onWheel(step, biasHighestStep(device.minExposureTargetBias(), device.maxExposureTargetBias()))) {
    return std::nullopt;
  }
  if (!device.isExposureModeSupported(ExposureMode::continuousAutoExposure)) {
    logLine("Exposure mode not supported");
    return std::nullopt;
  }
  // The wheel centres on step 40; a range that is not symmetric around it
  // ends where the device's range does.
  const float bias = std::clamp(biasForStep(step), device.minExposureTargetBias(), device.maxExposureTargetBias());
  const bool set = withLockedDevice(device, [&] {
    return inOrder([&] { return device.setExposureMode(ExposureMode::continuousAutoExposure); },
                   [&] { return device.setExposureTargetBias(bias); });
  });
  if (!set) return std::nullopt;
  return biasLabel(bias);
}

void ManualControls::applyFocus(CaptureDevice& device, int step) {
  if (!onWheel(step, kFocusHighestStep)) return;
  if (!device.isFocusModeSupported(FocusMode::locked)) {
    logLine("Focus mode is not supported");
    return;
  }
  withLockedDevice(device, [&] {
    return inOrder([&] { return device.setFocusMode(FocusMode::locked); },
                   [&] { return device.setFocusModeLocked(lensPositionForStep(step)); });
  });
}

std::optional<std::string> ManualControls::applyCustomExposure(CaptureDevice& device, std::optional<double> duration,
                                                               std::optional<float> iso) {
  if (!device.isExposureModeSupported(ExposureMode::custom)) {
    logLine("Iso mode not supported");
    return std::nullopt;
  }
  const bool set = withLockedDevice(device, [&] {
    return inOrder([&] { return device.setExposureMode(ExposureMode::custom); },
                   [&] { return device.setExposureTargetBias(0); },
                   [&] { return device.setExposureModeCustom(duration, iso); });
  });
  if (!set) return std::nullopt;
  return biasLabel(0);
}

void ManualControls::applyWhiteBalance(CaptureDevice& device, int step) {
  if (!onWheel(step, kWhiteBalanceHighestStep)) return;
  const float tint = device.temperatureAndTintValues(device.deviceWhiteBalanceGains()).tint;
  const WhiteBalanceGains wanted = device.deviceWhiteBalanceGains({temperatureForStep(step), tint});
  const float maxGain = device.maxWhiteBalanceGain();
  auto inRange = [maxGain](float gain) { return std::clamp(gain, 1.0f, maxGain); };
  const WhiteBalanceGains gains{inRange(wanted.red), inRange(wanted.green), inRange(wanted.blue)};
  if (!device.isWhiteBalanceModeSupported(WhiteBalanceMode::locked)) {
    logLine("WB mode not supported");
    return;
  }
  withLockedDevice(device, [&] {
    return inOrder([&] { return device.setWhiteBalanceMode(WhiteBalanceMode::locked); },
                   [&] { return device.setWhiteBalanceModeLocked(gains); });
  });
}

bool ManualControls::focusAt(capture::PointOfInterest point) {
  CaptureDevice* device = device_();
  if (device == nullptr) return false;
  // A tap on the picture's very edge still focuses there.
  const capture::PointOfInterest inPicture{std::clamp(point.x, 0.0, 1.0), std::clamp(point.y, 0.0, 1.0)};
  bool supported = false;
  const bool set = withLockedDevice(*device, [&] {
    supported = device->isFocusModeSupported(FocusMode::autoFocus) && device->isFocusPointOfInterestSupported();
    if (!supported) return DeviceStatus::success();
    return inOrder([&] { return device->setFocusPointOfInterest(inPicture); },
                   [&] { return device->setFocusMode(FocusMode::autoFocus); });
  });
  return set && supported;
}

bool ManualControls::returnToAutomatic() {
  CaptureDevice* device = device_();
  if (device == nullptr) return false;
  const auto ifSupported = [](bool supported, auto call) { return supported ? call() : DeviceStatus::success(); };
  return withLockedDevice(*device, [&] {
    const bool autoExposure = device->isExposureModeSupported(ExposureMode::continuousAutoExposure);
    return inOrder(
        [&] {
          return ifSupported(autoExposure,
                             [&] { return device->setExposureMode(ExposureMode::continuousAutoExposure); });
        },
        [&] {
          return ifSupported(autoExposure && device->isExposurePointOfInterestSupported(),
                             [&] { return device->setExposurePointOfInterest(capture::PointOfInterest{0.5, 0.5}); });
        },
        [&] { return device->setExposureTargetBias(0); },
        [&] {
          return ifSupported(device->isFocusModeSupported(FocusMode::continuousAutoFocus),
                             [&] { return device->setFocusMode(FocusMode::continuousAutoFocus); });
        },
        [&] {
          return ifSupported(device->isWhiteBalanceModeSupported(WhiteBalanceMode::continuousAutoWhiteBalance),
                             [&] { return device->setWhiteBalanceMode(WhiteBalanceMode::continuousAutoWhiteBalance); });
        });
  });
}

Readouts ManualControls::readouts(const CaptureDevice& device) {
  Readouts texts;
  texts.iso = formatted("%.0f", device.iso());
  texts.focus = decimalText(device.lensPosition(), 2);
  texts.shutter = "1/" + formatted("%.0f", std::round(1.0 / device.exposureDuration()));
  // Gains below 1 or above the maximum are read as the neutral ends of the range.
  WhiteBalanceGains gains = device.deviceWhiteBalanceGains();
  const float maxGain = device.maxWhiteBalanceGain();
  if (gains.red < 1 || gains.green < 1 || gains.blue < 1) gains = {1, 1, 1};
  if (gains.red > maxGain || gains.green > maxGain || gains.blue > maxGain) gains = {maxGain, maxGain, maxGain};
  const float kelvin = device.temperatureAndTintValues(gains).temperature;
  texts.whiteBalance = formatted("%.0f", std::round(kelvin / 100) * 100) + "K";
  return texts;
}

std::string ManualControls::biasLabel(float bias) {
  // No "-0.0" for a bias a hair below zero.
  return decimalText(std::abs(bias) < 0.05f ? 0.0 : bias, 1);
}

}  // namespace tempello
