#include "platform/base/SystemCalls.h"

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace tempello::files {

namespace {

std::atomic<const SystemCalls*>& current() {
  static const SystemCalls nativeCalls = SystemCalls::native();
  static std::atomic<const SystemCalls*> table{&nativeCalls};
  return table;
}

}  // namespace

SystemCalls SystemCalls::native() {
  return {
      .open = [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
      .close = [](int fd) { return ::close(fd); },
      .read = [](int fd, void* buffer, size_t size) { return ::read(fd, buffer, size); },
      .write = [](int fd, const void* buffer, size_t size) { return ::write(fd, buffer, size); },
      .pread = [](int fd, void* buffer, size_t size, off_t offset) { return ::pread(fd, buffer, size, offset); },
      .pwrite = [](int fd, const void* buffer, size_t size,
                   off_t offset) { return ::pwrite(fd, buffer, size, offset); },
      .fsync = [](int fd) { return ::fsync(fd); },
      .fdatasync = [](int fd) { return ::fdatasync(fd); },
      .fallocate = [](int fd, int mode, off_t offset,
                      off_t length) { return ::fallocate(fd, mode, offset, length); },
      .rename = [](const char* from, const char* to) { return ::rename(from, to); },
      .renameNoReplace = [](const char* from,
                            const char* to) { return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE); },
      .link = [](const char* existing, const char* name) { return ::link(existing, name); },
      .unlink = [](const char* path) { return ::unlink(path); },
      .lstat = [](const char* path, struct stat* status) { return ::lstat(path, status); },
      .statvfs = [](const char* path, struct statvfs* status) { return ::statvfs(path, status); },
  };
}

const SystemCalls& systemCalls() { return *current().load(std::memory_order_acquire); }

ScopedSystemCalls::ScopedSystemCalls(SystemCalls replacement)
    : table_(std::move(replacement)), previous_(current().exchange(&table_)) {}

ScopedSystemCalls::~ScopedSystemCalls() { current().store(previous_); }

}  // namespace tempello::files
