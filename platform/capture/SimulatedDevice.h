#pragma once

#include "platform/capture/CaptureDevice.h"
#include "platform/capture/SceneFeed.h"
#include "platform/capture/SensorResponse.h"

#include <memory>
#include <mutex>

namespace tempello::capture {

// One lens of the simulated camera. Its picture answers the controls like a
// sensor: brightness follows ISO × exposure duration (the automatic modes pick
// both from the target bias), sharpness follows the lens position against the
// scene's focus distance, colour follows the white-balance gains against the
// scene's light, and the shutter time streaks moving lights.
class SimulatedDevice final : public CaptureDevice {
 public:
  struct Lens {
    DeviceType type = DeviceType::wideAngle;
    double zoom = 1;  // field of view relative to the wide angle's
    std::vector<CaptureFormat> formats;  // at least one
  };

  // The device starts on its first format, with automatic exposure, focus and
  // white balance.
  SimulatedDevice(Lens lens, std::shared_ptr<SceneFeed> scene);

  // Lens position at which the scene is sharp.
  static constexpr float kSceneFocusDistance = 0.6f;
  // The light the scene is lit by; the automatic white balance makes it neutral.
  static constexpr TemperatureAndTint kSceneLight{5500, 0};
  // ISO × seconds that shows the scene as drawn.
  static constexpr double kReferenceExposure = 100.0 / 50.0;

  // Makes lockForConfiguration() fail, as when another program holds the camera.
  void setHeldElsewhere(bool held);

  DeviceType deviceType() const override { return lens_.type; }
  std::vector<CaptureFormat> formats() const override { return lens_.formats; }
  CaptureFormat activeFormat() const override;
  DeviceStatus setActiveFormat(const CaptureFormat& format) override;
  DeviceStatus lockForConfiguration() override;
  void unlockForConfiguration() override;

  float iso() const override;
  double exposureDuration() const override;
  float exposureTargetBias() const override;
  float minExposureTargetBias() const override { return -8; }
  float maxExposureTargetBias() const override { return 8; }
  ExposureMode exposureMode() const override;
  bool isExposureModeSupported(ExposureMode) const override { return true; }
  DeviceStatus setExposureMode(ExposureMode mode) override;
  DeviceStatus setExposureModeCustom(std::optional<double> durationSeconds, std::optional<float> iso) override;
  DeviceStatus setExposureTargetBias(float bias) override;
  bool isExposurePointOfInterestSupported() const override { return true; }
  PointOfInterest exposurePointOfInterest() const override;
  DeviceStatus setExposurePointOfInterest(PointOfInterest point) override;

  float lensPosition() const override;
  FocusMode focusMode() const override;
  bool isFocusModeSupported(FocusMode) const override { return true; }
  DeviceStatus setFocusMode(FocusMode mode) override;
  DeviceStatus setFocusModeLocked(float lensPosition) override;
  bool isFocusPointOfInterestSupported() const override { return true; }
  PointOfInterest focusPointOfInterest() const override;
  DeviceStatus setFocusPointOfInterest(PointOfInterest point) override;

  WhiteBalanceGains deviceWhiteBalanceGains() const override;
  float maxWhiteBalanceGain() const override { return 4; }
  TemperatureAndTint temperatureAndTintValues(WhiteBalanceGains gains) const override;
  WhiteBalanceGains deviceWhiteBalanceGains(TemperatureAndTint values) const override;
  WhiteBalanceMode whiteBalanceMode() const override;
  bool isWhiteBalanceModeSupported(WhiteBalanceMode) const override { return true; }
  DeviceStatus setWhiteBalanceMode(WhiteBalanceMode mode) override;
  DeviceStatus setWhiteBalanceModeLocked(WhiteBalanceGains gains) override;

  bool readFrame(double seconds, imaging::PixelBuffer& frame) override;

 private:
  struct State {
    std::size_t format = 0;
    float iso = 0;
    double duration = 0;
    float bias = 0;
    ExposureMode exposureMode = ExposureMode::continuousAutoExposure;
    PointOfInterest exposurePoint;
    float lensPosition = kSceneFocusDistance;
    FocusMode focusMode = FocusMode::continuousAutoFocus;
    PointOfInterest focusPoint;
    WhiteBalanceGains gains;
    WhiteBalanceMode whiteBalanceMode = WhiteBalanceMode::continuousAutoWhiteBalance;
    int locks = 0;
    bool heldElsewhere = false;
  };

  // Runs `change` on the state when the device is locked.
  template <typename Change>
  DeviceStatus whenLocked(Change&& change);
  // Picks ISO and duration for the bias, as the automatic exposure does: the
  // shutter open for the whole frame interval, ISO making up the rest.
  void meter(State& state) const;

  const Lens lens_;
  const std::shared_ptr<SceneFeed> scene_;
  mutable std::mutex mutex_;
  State state_;
  std::mutex blurMutex_;  // one frame at a time uses the scratch
  BlurScratch blurScratch_;
};

}  // namespace tempello::capture
