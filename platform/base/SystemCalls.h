#pragma once

#include <functional>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>

namespace tempello::files {

// The system calls the file helpers (Files.h) make, in one table, so that tests
// can make chosen calls fail (EINTR, EIO, ENOSPC...) without a faulty disk.
// Each entry behaves like the system call of its name: -1 and errno on failure.
struct SystemCalls {
  std::function<int(const char* path, int flags, mode_t mode)> open;
  std::function<int(int fd)> close;
  std::function<ssize_t(int fd, void* buffer, size_t size)> read;
  std::function<ssize_t(int fd, const void* buffer, size_t size)> write;
  std::function<ssize_t(int fd, void* buffer, size_t size, off_t offset)> pread;
  std::function<ssize_t(int fd, const void* buffer, size_t size, off_t offset)> pwrite;
  std::function<int(int fd)> fsync;
  std::function<int(int fd)> fdatasync;
  std::function<int(int fd, int mode, off_t offset, off_t length)> fallocate;
  std::function<int(const char* from, const char* to)> rename;
  // rename that refuses to replace an existing name (renameat2 RENAME_NOREPLACE)
  std::function<int(const char* from, const char* to)> renameNoReplace;
  std::function<int(const char* existing, const char* name)> link;
  std::function<int(const char* path)> unlink;
  std::function<int(const char* path, struct stat* status)> lstat;
  std::function<int(const char* path, struct statvfs* status)> statvfs;

  // The real calls.
  static SystemCalls native();
};

// The table in use: native() unless a test has swapped it.
const SystemCalls& systemCalls();

// Swaps the table for its lifetime (tests). Swap only while no other thread
// makes file calls; scopes nest.
class ScopedSystemCalls {
 public:
  explicit ScopedSystemCalls(SystemCalls replacement);
  ~ScopedSystemCalls();
  ScopedSystemCalls(const ScopedSystemCalls&) = delete;
  ScopedSystemCalls& operator=(const ScopedSystemCalls&) = delete;

 private:
  SystemCalls table_;
  const SystemCalls* previous_;
};

}  // namespace tempello::files
