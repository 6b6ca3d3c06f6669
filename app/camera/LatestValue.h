#pragma once

#include <mutex>
#include <optional>
#include <utility>

namespace tempello {

// A value handed from the frame queue to the main thread, where only the newest
// counts: put() replaces a value not taken yet, so a main thread that falls
// behind is never flooded.
template <typename Value>
class LatestValue {
 public:
  // True when nothing was waiting: the caller then asks the main thread to take it.
  bool put(Value value) {
    const std::lock_guard lock(mutex_);
    const bool wasEmpty = !value_.has_value();
    value_ = std::move(value);
    return wasEmpty;
  }
  std::optional<Value> take() {
    const std::lock_guard lock(mutex_);
    return std::exchange(value_, std::nullopt);
  }

 private:
  std::mutex mutex_;
  std::optional<Value> value_;
};

}  // namespace tempello
