#pragma once

#include "platform/base/Files.h"
#include "platform/photos/Outcome.h"

#include <chrono>
#include <filesystem>

namespace tempello::photos {

// The lock file under which processes open (and repair) the index one at a
// time. Held for as long as the object lives; the kernel drops it when the
// process dies.
class IndexLock {
 public:
  // Takes the lock. After a second of waiting one console line says so; after
  // `waitLimit` the wait is given up and the failure says why.
  static Outcome<IndexLock> take(const std::filesystem::path& lockFile, std::chrono::milliseconds waitLimit);

 private:
  explicit IndexLock(files::UniqueFd fd) : fd_(std::move(fd)) {}

  files::UniqueFd fd_;
};

}  // namespace tempello::photos
