#pragma once

#include "platform/capture/CaptureDevice.h"

#include <vector>

namespace tempello::capture {

// The back lenses of the requested types that the camera has, in the order
// wide angle, ultra wide, telephoto whatever the order of either list.
class CaptureDeviceDiscovery {
 public:
  // `present`: the camera's devices; they must outlive the discovery.
  CaptureDeviceDiscovery(const std::vector<CaptureDevice*>& present, const std::vector<DeviceType>& requested);

  const std::vector<CaptureDevice*>& devices() const { return devices_; }
  // The first device of that type among those found, or none.
  CaptureDevice* defaultDevice(DeviceType type) const;

 private:
  std::vector<CaptureDevice*> devices_;
};

}  // namespace tempello::capture
