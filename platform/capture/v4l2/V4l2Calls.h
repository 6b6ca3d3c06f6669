#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/types.h>

namespace tempello::capture::v4l2 {

// The system calls the V4L2 camera makes, in one table, so that tests can
// replay fake devices (a webcam, a camera that is unplugged mid-stream, one
// that refuses to open) on machines without a camera. Each entry behaves like
// the call of its name: -1 (mmap: MAP_FAILED) and errno on failure.
struct V4l2Calls {
  std::function<int(const char* path, int flags)> open;
  std::function<int(int fd)> close;
  std::function<int(int fd, unsigned long request, void* argument)> ioctl;
  std::function<void*(std::size_t length, int protection, int flags, int fd, off_t offset)> mmap;
  std::function<int(void* address, std::size_t length)> munmap;
  std::function<int(pollfd* fds, nfds_t count, int timeoutMilliseconds)> poll;
  // The paths of the video device nodes (/dev/video0, /dev/video1, ...),
  // ordered by their number; empty when there are none.
  std::function<std::vector<std::string>()> videoNodes;

  // The real calls.
  static V4l2Calls native();
};

// The table in use: native() unless a test has swapped it.
const V4l2Calls& v4l2Calls();

// Swaps the table for its lifetime (tests). Swap only while no other thread
// talks to a camera; scopes nest.
class ScopedV4l2Calls {
 public:
  explicit ScopedV4l2Calls(V4l2Calls replacement);
  ~ScopedV4l2Calls();
  ScopedV4l2Calls(const ScopedV4l2Calls&) = delete;
  ScopedV4l2Calls& operator=(const ScopedV4l2Calls&) = delete;

 private:
  V4l2Calls table_;
  const V4l2Calls* previous_;
};

// ioctl through the table, tried again while interrupted (EINTR).
int retryingIoctl(int fd, unsigned long request, void* argument);

}  // namespace tempello::capture::v4l2
