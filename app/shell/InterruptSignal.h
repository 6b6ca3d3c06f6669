#pragma once

#include "platform/base/Files.h"

#include <QSocketNotifier>
#include <csignal>
#include <functional>
#include <memory>

namespace tempello::shell {

// Turns SIGINT (Ctrl-C) and SIGTERM into a call on the main thread, as long as
// this object lives: the handler only writes a byte into a pipe, whose read
// end the event loop watches (the self-pipe pattern). Several signals before
// the loop looks are one call. One object at a time; when it is destroyed the
// handlers from before come back.
//
// Error policy: the constructor throws std::system_error when the pipe cannot
// be made (no file descriptors left).
class InterruptSignal {
 public:
  explicit InterruptSignal(std::function<void()> onInterrupt);
  ~InterruptSignal();
  InterruptSignal(const InterruptSignal&) = delete;
  InterruptSignal& operator=(const InterruptSignal&) = delete;

 private:
  files::UniqueFd readEnd_;
  files::UniqueFd writeEnd_;
  std::unique_ptr<QSocketNotifier> notifier_;
  struct sigaction previousInterrupt_ {};
  struct sigaction previousTerminate_ {};
};

}  // namespace tempello::shell
