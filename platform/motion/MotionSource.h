#pragma once

#include "platform/base/DeviceOrientation.h"

#include <QObject>

#include <optional>

namespace tempello::motion {

// Gravity as the device feels it, in g, on the device's axes: x to the right
// of the screen, y to its top, z out of it towards the user. Held upright in
// portrait it is (0, -1, 0); lying face up, (0, 0, -1).
struct Gravity {
  double x = 0, y = 0, z = 0;
  friend bool operator==(const Gravity&, const Gravity&) = default;
};

// The device's motion sensors, on the main thread. The orientation is followed
// from creation on, as the system's orientation notices are; start() and stop()
// switch the gravity readings of about 60 a second that latest() returns.
// Nothing here fails: a device without sensors gets the simulated source.
class MotionSource : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  virtual void start();
  virtual void stop();
  bool isActive() const { return active_; }

  // The newest reading taken while started; none before the first. A stopped
  // source keeps its last one.
  std::optional<Gravity> latest() const { return latest_; }
  DeviceOrientation orientation() const { return orientation_; }

  // A key the window did not use; a simulated device turns with some of them.
  // True when the key moved the device.
  virtual bool handleKey(int key, Qt::KeyboardModifiers modifiers) {
    (void)key;
    (void)modifiers;
    return false;
  }

 signals:
  void orientationChanged(DeviceOrientation orientation);

 protected:
  // A reading from the sensor: kept when started, and the orientation follows it.
  void receive(const Gravity& gravity);
  // For sources that know their orientation without a reading.
  void setOrientation(DeviceOrientation orientation);

 private:
  bool active_ = false;
  std::optional<Gravity> latest_;
  DeviceOrientation orientation_ = DeviceOrientation::unknown;
};

}  // namespace tempello::motion
