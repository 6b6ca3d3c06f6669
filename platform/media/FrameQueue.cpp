/*
 * Circulates a limited number of pictures between threads under one mutex: take, push, pop, then
 * giveBack. made_ counts the pictures in existence wherever they are, in free_, in queued_ or with
 * a caller, so one that never comes back keeps its place in the budget used. Closing ends the
 * supply at once but lets queued frames run out through pop().
 */
#include "platform/media/FrameQueue.h"

namespace tempello::media {

FrameQueue::FrameQueue(std::size_t capacity, std::function<Frame()> allocate)
    : capacity_(capacity), allocate_(std::move(allocate)) {}

Frame FrameQueue::take() {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return nullptr;
    if (!free_.empty()) {
      Frame picture = std::move(free_.back());
      free_.pop_back();
      return picture;
    }
    if (made_ >= capacity_) return nullptr;
    ++made_;
  }
  // The place was counted under the lock, so two threads cannot both claim the last one; a throw
  // returns it.
  try {
    return allocate_();  // outside the lock: allocating 18 MB takes a while
  } catch (...) {
    std::lock_guard lock(mutex_);
    --made_;
    throw;
  }
}

bool FrameQueue::hasRoom() const {
  std::lock_guard lock(mutex_);
  return !closed_ && (!free_.empty() || made_ < capacity_);
}

// isSafe runs with the mutex held, so it must not call back into this queue.
Frame FrameQueue::evictNewest(const std::function<bool(std::int64_t)>& isSafe) {
  std::lock_guard lock(mutex_);
  for (auto queued = queued_.rbegin(); queued != queued_.rend(); ++queued) {
    if (queued->picture && isSafe(queued->index)) return std::move(queued->picture);
  }
  return nullptr;
}

bool FrameQueue::push(Frame picture, std::int64_t index) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) {
      free_.push_back(std::move(picture));
      return false;
    }
    queued_.push_back({std::move(picture), index});
  }
  changed_.notify_one();
  return true;
}

void FrameQueue::giveBack(Frame picture) {
  if (!picture) return;
  std::lock_guard lock(mutex_);
  free_.push_back(std::move(picture));
}

std::optional<QueuedPicture> FrameQueue::pop() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !queued_.empty() || closed_; });
  // Empty here means closed as well: with two frames left at closing, two more pops return them
  // and the third returns none.
  if (queued_.empty()) return std::nullopt;
  QueuedPicture next = std::move(queued_.front());
  queued_.pop_front();
  return next;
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
  for (QueuedPicture& queued : queued_) {
    if (queued.picture) free_.push_back(std::move(queued.picture));
  }
  queued_.clear();
}

}  // namespace tempello::media
