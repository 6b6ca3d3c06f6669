#pragma once

#include "platform/capture/CameraBackend.h"
#include "platform/capture/sim/SceneFeed.h"
#include "platform/capture/sim/SensorResponse.h"

#include <memory>
#include <mutex>

namespace tempello::capture {

// One lens of the simulated camera. Its picture answers the settings like a
// sensor: brightness follows ISO × exposure duration (the automatic modes pick
// both from the target bias), sharpness follows the lens position against the
// scene's focus distance, colour follows the white-balance gains against the
// scene's light, and the shutter time streaks moving lights. It has every mode
// and both points of interest.
class SimulatedSensor final : public CameraBackend {
 public:
  struct Lens {
    DeviceType type = DeviceType::wideAngle;
    double zoom = 1;  // field of view relative to the wide angle's
    std::vector<CaptureFormat> formats;  // at least one
  };

  // The sensor starts on its first format, with automatic exposure, focus and
  // white balance.
  SimulatedSensor(Lens lens, std::shared_ptr<SceneFeed> scene);

  // Lens position at which the scene is sharp.
  static constexpr float kSceneFocusDistance = 0.6f;
  // The light the scene is lit by; the automatic white balance makes it neutral.
  static constexpr TemperatureAndTint kSceneLight{5500, 0};
  // ISO × seconds that shows the scene as drawn.
  static constexpr double kReferenceExposure = 100.0 / 50.0;

  // Makes claim() fail, as when another program holds the camera.
  void setHeldElsewhere(bool held);

  // What the sensor sees `seconds` after the capture started, with the current
  // settings, drawn into the whole frame (any size). False when nothing can be
  // read.
  bool readFrame(double seconds, imaging::PixelBuffer& frame);

  const DeviceCapabilities& capabilities() const override { return capabilities_; }
  DeviceSettings settings() const override;
  DeviceStatus apply(const DeviceSettings& wanted) override;
  DeviceStatus claim() override;
  void release() override {}
  // Frames at the active format's rate, drawn from the scene's clock.
  std::unique_ptr<FrameStream> openStream(StreamRequest request) override;

 private:
  // Picks ISO and duration for the bias, as the automatic exposure does: the
  // shutter open for the whole frame interval, ISO making up the rest.
  void meter(DeviceSettings& settings) const;

  const double zoom_;
  const DeviceCapabilities capabilities_;
  const std::shared_ptr<SceneFeed> scene_;
  mutable std::mutex mutex_;
  DeviceSettings settings_;
  bool heldElsewhere_ = false;
  std::mutex blurMutex_;  // one frame at a time uses the scratch
  BlurScratch blurScratch_;
};

}  // namespace tempello::capture
