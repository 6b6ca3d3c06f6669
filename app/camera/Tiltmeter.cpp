#include "app/camera/Tiltmeter.h"

#include "app/camera/HVFinderView.h"
#include "platform/motion/MotionSource.h"
#include "platform/motion/OrientationFromGravity.h"

#include <QTimerEvent>

namespace tempello {

Tiltmeter::Tiltmeter(motion::MotionSource& motion, HVFinderView& level, QObject* parent)
    : QObject(parent), motion_(motion), level_(level) {}

void Tiltmeter::setOn(bool on) {
  level_.setVisible(on);
  if (on == isOn()) return;
  if (on) {
    motion_.start();
    timerId_ = startTimer(kTickMilliseconds, Qt::PreciseTimer);
    tick();  // the first tick is now
  } else {
    killTimer(timerId_);
    timerId_ = 0;
    motion_.stop();
  }
}

void Tiltmeter::timerEvent(QTimerEvent* event) {
  if (event->timerId() == timerId_) tick();
}

void Tiltmeter::tick() {
  if (const auto gravity = motion_.latest()) level_.updateLevel(motion::levelAngle(*gravity));
}

}  // namespace tempello
