#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

namespace tempello::gallery {

// Work on other threads that refers to an object: each piece holds a ticket
// for as long as it runs, and the object's destructor waits until every ticket
// is given back. Once closing, no new ticket is handed out.
class WorkInFlight {
 public:
  using Ticket = std::shared_ptr<void>;

  // A ticket, or none once close() has begun.
  Ticket enter() {
    std::lock_guard lock(mutex_);
    if (closing_) return nullptr;
    ++running_;
    return Ticket(this, [](void* self) { static_cast<WorkInFlight*>(self)->leave(); });
  }

  // Refuses new work and waits for the running work to end.
  void close() {
    std::unique_lock lock(mutex_);
    closing_ = true;
    ended_.wait(lock, [this] { return running_ == 0; });
  }

 private:
  void leave() {
    std::lock_guard lock(mutex_);
    if (--running_ == 0) ended_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable ended_;
  int running_ = 0;
  bool closing_ = false;
};

}  // namespace tempello::gallery
