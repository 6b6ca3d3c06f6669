#pragma once

#include "platform/capture/Camera.h"
#include "platform/capture/sim/SimulatedSensor.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tempello::capture {

struct SimulatedCameraOptions {
  // Must contain the wide angle; the others may be left out.
  std::vector<DeviceType> lenses{DeviceType::wideAngle, DeviceType::ultraWide, DeviceType::telephoto};
  // The highest frame rate of every format.
  double framesPerSecond = 30;
  // Replayed as the scene; without it the procedural dusk scene is shown.
  std::optional<std::filesystem::path> sceneVideo{};
};

// The camera used where no real one is: up to three back lenses over one
// scene. The ultra wide sees twice the wide angle's field, the telephoto half
// of it (a crop of the centre). Each lens lists 1280×720, 1920×1080,
// 1920×1440, 3840×2160 and last the full-resolution 4032×3024.
class SimulatedCamera final : public Camera {
 public:
  // The camera, or a message for the user when the options cannot be met (no
  // wide angle, a frame rate that is not positive, an unreadable video).
  static std::variant<std::unique_ptr<SimulatedCamera>, std::string> create(const SimulatedCameraOptions& options);

  std::vector<CaptureDevice*> devices() const override;
  std::string name() const override { return "the simulated camera"; }
  // The sensor behind the lens of that type, or none.
  SimulatedSensor* sensor(DeviceType type) const;

  // How the device that holds the camera is held: every lens sees the scene
  // turned as SceneFeed describes, from the next frame on. Portrait at first.
  // Any thread.
  void setDeviceOrientation(DeviceOrientation orientation) override { scene_->setDeviceOrientation(orientation); }
  DeviceOrientation deviceOrientation() const { return scene_->deviceOrientation(); }

 private:
  SimulatedCamera() = default;
  std::shared_ptr<SceneFeed> scene_;
  struct Lens {
    SimulatedSensor* sensor;  // owned by the device
    std::unique_ptr<CaptureDevice> device;
  };
  std::vector<Lens> lenses_;
};

}  // namespace tempello::capture
