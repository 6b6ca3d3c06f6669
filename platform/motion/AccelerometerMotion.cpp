#include "platform/motion/AccelerometerMotion.h"

namespace tempello::motion {

namespace {

constexpr double kStandardGravity = 9.80665;  // m/s² in one g

}  // namespace

std::optional<QByteArray> AccelerometerMotion::findSensor() {
  for (const QByteArray& identifier : QSensor::sensorsForType(QAccelerometer::sensorType)) {
    // Qt's dummy backend reports a fixed reading, not a device.
    if (identifier.startsWith("dummy.")) continue;
    QAccelerometer probe;
    probe.setIdentifier(identifier);
    if (probe.connectToBackend()) return identifier;
  }
  return std::nullopt;
}

AccelerometerMotion::AccelerometerMotion(const QByteArray& sensor, QObject* parent) : MotionSource(parent) {
  sensor_.setIdentifier(sensor);
  sensor_.setAccelerationMode(QAccelerometer::Gravity);
  sensor_.setDataRate(60);
  connect(&sensor_, &QSensor::readingChanged, this, &AccelerometerMotion::read);
  sensor_.start();
}

// The sensor reports the force that holds the device up, the opposite of
// gravity: lying face up it reads +9.8 m/s² on z.
void AccelerometerMotion::read() {
  const QAccelerometerReading* reading = sensor_.reading();
  if (reading == nullptr) return;
  receive({-reading->x() / kStandardGravity, -reading->y() / kStandardGravity, -reading->z() / kStandardGravity});
}

}  // namespace tempello::motion
