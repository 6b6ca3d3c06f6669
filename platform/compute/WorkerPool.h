#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tempello::compute {

// The threads that run the bands of a dispatch: the thread that asks, plus one
// helper for each further core.
class WorkerPool {
 public:
  // threadCount counts the calling thread; at least 1.
  explicit WorkerPool(int threadCount);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  int threadCount() const { return static_cast<int>(helpers_.size()) + 1; }
  // One thread for each core of the machine, at least 1.
  static int coreCount() { return std::max(1, static_cast<int>(std::thread::hardware_concurrency())); }

  // Runs task(i) for every i in [0, count), spread over the helpers and the
  // calling thread, and returns when all have run. One job at a time: callers
  // on several threads take turns.
  void forEach(int count, const std::function<void(int)>& task);

 private:
  void helperLoop();
  void takeIndices(const std::function<void(int)>& task, int count);

  std::mutex jobTurn_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable helpersDone_;
  const std::function<void(int)>* task_ = nullptr;
  int count_ = 0;
  int next_ = 0;  // the next index to hand out, guarded by mutex_
  int running_ = 0;  // helpers inside the current job
  std::uint64_t generation_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> helpers_;
};

}  // namespace tempello::compute
