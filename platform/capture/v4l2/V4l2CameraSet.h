#pragma once

#include "platform/capture/Camera.h"
#include "platform/capture/v4l2/V4l2Camera.h"

#include <memory>

namespace tempello::capture::v4l2 {

// A real camera as the application films with it: one V4L2 device, one lens
// (the wide angle).
class V4l2CameraSet final : public Camera {
 public:
  // Opens the device; the error says why it cannot be used.
  static V4l2Result<std::unique_ptr<V4l2CameraSet>> open(const V4l2DeviceInfo& info);

  std::vector<CaptureDevice*> devices() const override { return {device_.get()}; }
  std::string name() const override;
  V4l2Camera& camera() const { return camera_; }

 private:
  explicit V4l2CameraSet(std::unique_ptr<V4l2Camera> camera);
  V4l2Camera& camera_;
  std::unique_ptr<CaptureDevice> device_;
};

}  // namespace tempello::capture::v4l2
