#pragma once

#include "platform/base/DeviceOrientation.h"
#include "platform/motion/MotionSource.h"

namespace tempello::motion {

// The level angle of a reading: atan2(x, y) + π, in radians from 0 to 2π.
// Upright portrait gives 2π (or 0), landscape left π/2, upside down π,
// landscape right 3π/2.
double levelAngle(const Gravity& gravity);

// The orientation a reading shows for a device that was `previous`. The device
// lies face up or face down when gravity is more than 65° off the screen's
// plane, and leaves that when it is less than 55° off. Upright, the previous
// orientation is kept until the device turns 60° away from it (15° past the
// half-way mark), so that holding it near 45° does not flicker. A reading too
// weak to say anything (free fall) keeps the previous orientation.
DeviceOrientation orientationFromGravity(const Gravity& gravity, DeviceOrientation previous);

}  // namespace tempello::motion
