#pragma once

#include <QTimer>
#include <functional>

namespace tempello::cli {

// Turns Ctrl-C (SIGINT) and SIGTERM into a call on the main thread, as long as
// this object lives. The default handlers come back when it is destroyed.
class InterruptSignal {
 public:
  explicit InterruptSignal(std::function<void()> onInterrupt);
  ~InterruptSignal();
  InterruptSignal(const InterruptSignal&) = delete;
  InterruptSignal& operator=(const InterruptSignal&) = delete;

 private:
  QTimer poll_;
};

}  // namespace tempello::cli
