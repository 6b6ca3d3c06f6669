#pragma once

#include "platform/motion/MotionSource.h"

namespace tempello::motion {

// A source whose readings and orientation are set by its owner: for tests and
// for runs that state how the device is held.
class ScriptedMotion final : public MotionSource {
  Q_OBJECT

 public:
  using MotionSource::MotionSource;

  // A reading, as if the sensor had just delivered it; the orientation follows it.
  void setGravity(const Gravity& gravity) { receive(gravity); }
  // The orientation itself, without a reading.
  void setOrientation(DeviceOrientation orientation) { MotionSource::setOrientation(orientation); }
};

}  // namespace tempello::motion
