#pragma once

#include "platform/imaging/PixelBuffer.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

namespace tempello::media {

struct QueuedFrame {
  std::shared_ptr<const imaging::PixelBuffer> buffer;
  std::int64_t index = 0;
};

// The hand-over between the appending thread and the encoder thread: a FIFO
// that refuses frames instead of growing past its capacity.
class FrameQueue {
 public:
  explicit FrameQueue(std::size_t capacity);

  // False (the frame is not taken) when the queue is full or closed.
  bool tryPush(QueuedFrame frame);
  // True when tryPush would refuse (a closed queue counts as full).
  bool full() const;
  // The oldest frame; waits until there is one, the queue is closed or the
  // deadline passes (then none).
  std::optional<QueuedFrame> popUntil(std::chrono::steady_clock::time_point deadline);
  // True once the queue is closed and its last frame popped; it stays so.
  bool closedAndEmpty() const;
  // Refuses further frames and wakes the consumer; queued frames stay to be popped.
  void close();
  // Drops the queued frames.
  void clear();

 private:
  const std::size_t capacity_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<QueuedFrame> frames_;
  bool closed_ = false;
};

}  // namespace tempello::media
