#pragma once

#include "platform/motion/MotionSource.h"

#include <QAccelerometer>

namespace tempello::motion {

// Gravity from the device's accelerometer through Qt Sensors (on Linux phones
// the iio-sensor-proxy service), read 60 times a second from creation on so
// that the orientation is always followed.
class AccelerometerMotion final : public MotionSource {
  Q_OBJECT

 public:
  // The accelerometer's backend, when the machine has a real one.
  static std::optional<QByteArray> findSensor();

  AccelerometerMotion(const QByteArray& sensor, QObject* parent = nullptr);

 private:
  void read();

  QAccelerometer sensor_;
};

}  // namespace tempello::motion
