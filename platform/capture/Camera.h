#pragma once

#include "platform/capture/CaptureDevice.h"
#include "platform/base/DeviceOrientation.h"

#include <string>
#include <vector>

namespace tempello::capture {

// The camera a run films with: its back lenses, wide angle first, each a
// CaptureDevice. The simulated camera and a real V4L2 camera both are one.
class Camera {
 public:
  virtual ~Camera() = default;

  // Never empty; the devices live as long as the camera.
  virtual std::vector<CaptureDevice*> devices() const = 0;
  // The lens of that type, or none.
  CaptureDevice* device(DeviceType type) const {
    for (CaptureDevice* device : devices()) {
      if (device->deviceType() == type) return device;
    }
    return nullptr;
  }
  // Which camera this is, for the console: "the simulated camera",
  // "HD Webcam (/dev/video0)".
  virtual std::string name() const = 0;
  // How the device holding the camera is held. A real camera's sensor turns
  // with the device by itself; the simulated one turns its scene. Any thread.
  virtual void setDeviceOrientation(DeviceOrientation) {}
};

}  // namespace tempello::capture
