#pragma once

#include "platform/system/ServiceBus.h"

#include <memory>

namespace tempello::system {

// The short haptic tick of a changed selection, played by the feedback daemon
// of Linux phones on the session bus. The request is sent without waiting for
// an answer; without a bus or the daemon the tick is only counted. Use from the
// main thread.
class SelectionFeedback {
 public:
  static SelectionFeedback& shared();

  explicit SelectionFeedback(std::unique_ptr<ServiceBus> sessionBus);

  void selectionChanged();
  // Ticks asked for so far, played or not.
  int count() const { return count_; }

 private:
  std::unique_ptr<ServiceBus> sessionBus_;
  int count_ = 0;
};

}  // namespace tempello::system
