#include "platform/motion/MotionSourceFactory.h"

#include "platform/motion/AccelerometerMotion.h"
#include "platform/motion/SimulatedMotion.h"

namespace tempello::motion {

std::unique_ptr<MotionSource> makeMotionSource(QObject* parent) {
  if (const auto sensor = AccelerometerMotion::findSensor()) return std::make_unique<AccelerometerMotion>(*sensor, parent);
  return std::make_unique<SimulatedMotion>(parent);
}

}  // namespace tempello::motion
