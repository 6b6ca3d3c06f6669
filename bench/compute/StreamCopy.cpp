/*
 * Times a memcpy split over worker threads between two 64-byte-aligned arrays and returns the
 * fastest repetition's rate, or 0 when there are no repetitions.
 */
#include "bench/compute/StreamCopy.h"

#include "platform/compute/Device.h"
#include "platform/compute/WorkerPool.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace tempello::compute::bench {

double measureCopyBandwidth(std::size_t arrayBytes, int repetitions) {
  struct Free {
    void operator()(char* p) const { std::free(p); }
  };
  std::unique_ptr<char, Free> source(static_cast<char*>(std::aligned_alloc(64, arrayBytes)));
  std::unique_ptr<char, Free> target(static_cast<char*>(std::aligned_alloc(64, arrayBytes)));
  // Writing both arrays first makes the system back them with memory now, so page faults stay out
  // of the timed copies.
  std::memset(source.get(), 1, arrayBytes);
  std::memset(target.get(), 2, arrayBytes);

  WorkerPool workers(Device::systemDefault()->workerCount());
  const int parts = workers.threadCount();
  // Rounded down to whole 64-byte blocks so each part starts aligned: 1,000,000 bytes over 3
  // threads gives 333,312 each. The rate counts part * parts, not arrayBytes.
  const std::size_t part = arrayBytes / static_cast<std::size_t>(parts) / 64 * 64;
  double best = 0;
  for (int r = 0; r < repetitions; ++r) {
    const auto start = std::chrono::steady_clock::now();
    workers.forEach(parts, [&](int i) {
      const std::size_t offset = static_cast<std::size_t>(i) * part;
      std::memcpy(target.get() + offset, source.get() + offset, part);
    });
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    best = std::max(best, 2.0 * static_cast<double>(part) * parts / seconds.count());
  }
  return best;
}

}  // namespace tempello::compute::bench
