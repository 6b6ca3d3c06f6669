#pragma once

#include <QTimer>
#include <chrono>
#include <functional>

namespace tempello::dispatch {

// A repeating timer on the main thread's event loop. It keeps firing while the
// user scrolls or drags (Qt's event loop has no separate tracking mode).
class RepeatingTimer {
 public:
  RepeatingTimer(std::chrono::milliseconds interval, std::function<void()> tick);

  void schedule();
  void invalidate();
  bool isValid() const { return timer_.isActive(); }

 private:
  QTimer timer_;
};

}  // namespace tempello::dispatch
