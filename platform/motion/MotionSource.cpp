#include "platform/motion/MotionSource.h"

#include "platform/motion/OrientationFromGravity.h"

namespace tempello::motion {

void MotionSource::start() { active_ = true; }

void MotionSource::stop() { active_ = false; }

void MotionSource::receive(const Gravity& gravity) {
  if (active_) latest_ = gravity;
  setOrientation(orientationFromGravity(gravity, orientation_));
}

void MotionSource::setOrientation(DeviceOrientation orientation) {
  if (orientation == orientation_) return;
  orientation_ = orientation;
  emit orientationChanged(orientation);
}

}  // namespace tempello::motion
