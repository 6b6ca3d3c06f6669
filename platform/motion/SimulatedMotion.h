#pragma once

#include "platform/motion/MotionSource.h"

namespace tempello::motion {

// A device turned from the keyboard, for machines without motion sensors, the
// way a phone simulator is turned:
//   Ctrl+Up        portrait            Ctrl+Down      portrait upside down
//   Ctrl+Left      landscape left      Ctrl+Right     landscape right
//   Ctrl+PageUp    face up             Ctrl+PageDown  face down
//   [              tilt 1° counterclockwise (as the user sees the screen)
//   ]              tilt 1° clockwise
// Turning to an orientation holds the device level in it. Its reading changes
// only when a key turns it, so each key delivers the new reading at once
// instead of a 60 Hz stream of equal ones. The camera screen hands it its keys.
class SimulatedMotion final : public MotionSource {
  Q_OBJECT

 public:
  // Starts held upright in portrait.
  explicit SimulatedMotion(QObject* parent = nullptr);

  void start() override;
  // True when the key turned the device.
  bool handleKey(int key, Qt::KeyboardModifiers modifiers) override;

  // The gravity of the device as it is held now, started or not.
  Gravity gravity() const;
  // The tilt away from level in the held orientation, counterclockwise positive.
  double tiltDegrees() const { return tiltDegrees_; }

 private:
  void turnTo(DeviceOrientation held);
  void tilt(double degrees);

  DeviceOrientation held_ = DeviceOrientation::portrait;
  double tiltDegrees_ = 0;
};

}  // namespace tempello::motion
