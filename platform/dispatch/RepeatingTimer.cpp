#include "platform/dispatch/RepeatingTimer.h"

namespace tempello::dispatch {

RepeatingTimer::RepeatingTimer(std::chrono::milliseconds interval, std::function<void()> tick) {
  timer_.setInterval(interval);
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, std::move(tick));
}

void RepeatingTimer::schedule() { timer_.start(); }

void RepeatingTimer::invalidate() { timer_.stop(); }

}  // namespace tempello::dispatch
