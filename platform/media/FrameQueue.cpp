#include "platform/media/FrameQueue.h"

namespace tempello::media {

FrameQueue::FrameQueue(std::size_t capacity) : capacity_(capacity) {}

bool FrameQueue::tryPush(QueuedFrame frame) {
  {
    std::lock_guard lock(mutex_);
    if (closed_ || frames_.size() >= capacity_) return false;
    frames_.push_back(std::move(frame));
  }
  changed_.notify_one();
  return true;
}

bool FrameQueue::full() const {
  std::lock_guard lock(mutex_);
  return closed_ || frames_.size() >= capacity_;
}

std::optional<QueuedFrame> FrameQueue::popUntil(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  changed_.wait_until(lock, deadline, [this] { return !frames_.empty() || closed_; });
  if (frames_.empty()) return std::nullopt;
  QueuedFrame frame = std::move(frames_.front());
  frames_.pop_front();
  return frame;
}

bool FrameQueue::closedAndEmpty() const {
  std::lock_guard lock(mutex_);
  return closed_ && frames_.empty();
}

void FrameQueue::close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  changed_.notify_all();
}

void FrameQueue::clear() {
  std::lock_guard lock(mutex_);
  frames_.clear();
}

}  // namespace tempello::media
