#include "platform/compute/WorkerPool.h"

#include <pthread.h>

namespace tempello::compute {

WorkerPool::WorkerPool(int threadCount) {
  for (int i = 1; i < threadCount; ++i) helpers_.emplace_back([this] { helperLoop(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& helper : helpers_) helper.join();
}

void WorkerPool::forEach(int count, const std::function<void(int)>& task) {
  if (count <= 0) return;
  std::lock_guard turn(jobTurn_);
  if (helpers_.empty() || count == 1) {
    for (int i = 0; i < count; ++i) task(i);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    task_ = &task;
    count_ = count;
    next_ = 0;
    ++generation_;
  }
  wake_.notify_all();
  takeIndices(task, count);
  // Every index has been handed out; the helpers that took one are counted in
  // running_. Clearing task_ in the same critical section keeps late wakers out.
  std::unique_lock lock(mutex_);
  helpersDone_.wait(lock, [this] { return running_ == 0; });
  task_ = nullptr;
}

void WorkerPool::takeIndices(const std::function<void(int)>& task, int count) {
  for (;;) {
    int index;
    {
      std::lock_guard lock(mutex_);
      if (next_ >= count) return;
      index = next_++;
    }
    task(index);
  }
}

void WorkerPool::helperLoop() {
  pthread_setname_np(pthread_self(), "compute.worker");
  std::uint64_t seen = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || (task_ != nullptr && generation_ != seen); });
    if (stopping_) return;
    seen = generation_;
    ++running_;
    const std::function<void(int)>& task = *task_;
    const int count = count_;
    lock.unlock();
    takeIndices(task, count);
    lock.lock();
    if (--running_ == 0) helpersDone_.notify_one();
  }
}

}  // namespace tempello::compute
