#include "platform/capture/sim/SimulatedCamera.h"

#include "platform/capture/sim/VideoFileScene.h"

#include <algorithm>
#include <stdexcept>

namespace tempello::capture {

namespace {

struct LensProfile {
  DeviceType type;
  double zoom;
  float minISO, maxISO;
};

// The lowest ISOs let the automatic exposure keep the shutter open for a whole
// frame interval down to 5 frames a second (1/5 s at ISO 10 for the reference
// exposure) without over-exposing.
constexpr LensProfile kProfiles[] = {
    {DeviceType::wideAngle, 1.0, 8, 3264},
    {DeviceType::ultraWide, 0.5, 10, 2560},
    {DeviceType::telephoto, 2.0, 5, 2016},
};

constexpr Dimensions kFormatSizes[] = {{1280, 720}, {1920, 1080}, {1920, 1440}, {3840, 2160}, {4032, 3024}};
constexpr double kMinExposure = 14e-6;
constexpr double kMaxExposure = 1.0;

SimulatedSensor::Lens lensFor(const LensProfile& profile, double framesPerSecond) {
  SimulatedSensor::Lens lens{profile.type, profile.zoom, {}};
  for (Dimensions size : kFormatSizes) {
    lens.formats.push_back({size, profile.minISO, profile.maxISO, kMinExposure, kMaxExposure, framesPerSecond});
  }
  return lens;
}

bool contains(const std::vector<DeviceType>& types, DeviceType type) {
  return std::find(types.begin(), types.end(), type) != types.end();
}

}  // namespace

std::variant<std::unique_ptr<SimulatedCamera>, std::string> SimulatedCamera::create(
    const SimulatedCameraOptions& options) {
  if (!contains(options.lenses, DeviceType::wideAngle)) return std::string("the simulated camera needs a wide-angle lens");
  if (!(options.framesPerSecond > 0)) return std::string("the simulated camera's frame rate must be positive");
  std::unique_ptr<Scene> video;
  if (options.sceneVideo) {
    try {
      video = std::make_unique<VideoFileScene>(*options.sceneVideo);
    } catch (const std::runtime_error& error) {
      return std::string(error.what());
    }
  }
  auto scene = std::make_shared<SceneFeed>(std::move(video));
  std::unique_ptr<SimulatedCamera> camera(new SimulatedCamera());
  camera->scene_ = scene;
  for (const LensProfile& profile : kProfiles) {
    if (!contains(options.lenses, profile.type)) continue;
    auto sensor = std::make_unique<SimulatedSensor>(lensFor(profile, options.framesPerSecond), scene);
    SimulatedSensor* inner = sensor.get();
    camera->lenses_.push_back({inner, std::make_unique<CaptureDevice>(std::move(sensor))});
  }
  return camera;
}

std::vector<CaptureDevice*> SimulatedCamera::devices() const {
  std::vector<CaptureDevice*> devices;
  for (const Lens& lens : lenses_) devices.push_back(lens.device.get());
  return devices;
}

SimulatedSensor* SimulatedCamera::sensor(DeviceType type) const {
  for (const Lens& lens : lenses_) {
    if (lens.device->deviceType() == type) return lens.sensor;
  }
  return nullptr;
}

}  // namespace tempello::capture
