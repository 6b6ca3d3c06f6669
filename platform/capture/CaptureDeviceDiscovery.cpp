#include "platform/capture/CaptureDeviceDiscovery.h"

#include <algorithm>

namespace tempello::capture {

CaptureDeviceDiscovery::CaptureDeviceDiscovery(const std::vector<CaptureDevice*>& present,
                                               const std::vector<DeviceType>& requested) {
  for (DeviceType type : {DeviceType::wideAngle, DeviceType::ultraWide, DeviceType::telephoto}) {
    if (std::find(requested.begin(), requested.end(), type) == requested.end()) continue;
    for (CaptureDevice* device : present) {
      if (device->deviceType() == type) devices_.push_back(device);
    }
  }
}

CaptureDevice* CaptureDeviceDiscovery::defaultDevice(DeviceType type) const {
  const auto found = std::find_if(devices_.begin(), devices_.end(),
                                  [type](const CaptureDevice* device) { return device->deviceType() == type; });
  return found == devices_.end() ? nullptr : *found;
}

}  // namespace tempello::capture
