#pragma once

#include "platform/motion/MotionSource.h"

#include <memory>

namespace tempello::motion {

// The device's accelerometer when it has one, otherwise the keyboard-turned
// simulated device. Main thread.
std::unique_ptr<MotionSource> makeMotionSource(QObject* parent = nullptr);

}  // namespace tempello::motion
