/*
 * Opens one V4L2 camera and wraps it in a CaptureDevice, keeping a reference to the camera for its
 * V4L2 details.
 */
#include "platform/capture/v4l2/V4l2CameraSet.h"

namespace tempello::capture::v4l2 {

V4l2Result<std::unique_ptr<V4l2CameraSet>> V4l2CameraSet::open(const V4l2DeviceInfo& info) {
  V4l2Result<std::unique_ptr<V4l2Camera>> camera = V4l2Camera::open(info);
  if (!camera.ok()) return camera.error();
  return std::unique_ptr<V4l2CameraSet>(new V4l2CameraSet(std::move(camera).value()));
}

// camera_ is declared before device_, so it is bound before the pointer is moved from; swapping
// the members would dereference null.
V4l2CameraSet::V4l2CameraSet(std::unique_ptr<V4l2Camera> camera)
    : camera_(*camera), device_(std::make_unique<CaptureDevice>(std::move(camera))) {}

std::string V4l2CameraSet::name() const {
  const V4l2DeviceInfo& info = camera_.info();
  return (info.card.empty() ? std::string("a camera") : info.card) + " (" + info.path + ")";
}

}  // namespace tempello::capture::v4l2
