#pragma once

#include <QObject>

namespace tempello {

class HVFinderView;
namespace motion {
class MotionSource;
}

// Feeds the level from the motion sensors while it is on: shows the level
// view and starts the sensor's readings and one repeating 1/60 s tick, whatever
// the order of setOn() calls; off hides the view and stops both. Main thread.
class Tiltmeter : public QObject {
 public:
  // The tick's interval: 1/60 s in the timer's whole milliseconds.
  static constexpr int kTickMilliseconds = 16;

  Tiltmeter(motion::MotionSource& motion, HVFinderView& level, QObject* parent = nullptr);

  void setOn(bool on);
  bool isOn() const { return timerId_ != 0; }

  // One tick: the level shows the newest reading's angle, atan2(x, y) + π;
  // without a reading, nothing changes.
  void tick();

 protected:
  void timerEvent(QTimerEvent* event) override;

 private:
  motion::MotionSource& motion_;
  HVFinderView& level_;
  int timerId_ = 0;
};

}  // namespace tempello
