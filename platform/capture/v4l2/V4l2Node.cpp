/*
 * Holds one device descriptor from open to close. Opening and closing go through the V4L2 seam and
 * ioctls through retryingIoctl, while a move leaves -1 behind so that only one node closes the
 * descriptor.
 */
#include "platform/capture/v4l2/V4l2Node.h"

#include "platform/capture/v4l2/V4l2Calls.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>

namespace tempello::capture::v4l2 {

V4l2Result<V4l2Node> V4l2Node::open(const std::string& path) {
  int fd;
  do {
    fd = v4l2Calls().open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  } while (fd == -1 && errno == EINTR);
  if (fd == -1) return openFailure(errno, path);
  return V4l2Node(path, fd);
}

V4l2Node::~V4l2Node() { close(); }

V4l2Node::V4l2Node(V4l2Node&& other) noexcept : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)) {}

V4l2Node& V4l2Node::operator=(V4l2Node&& other) noexcept {
  if (this != &other) {
    // The descriptor held so far is closed first; overwriting fd_ would leak it.
    close();
    path_ = std::move(other.path_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

int V4l2Node::ioctl(unsigned long request, void* argument) const { return retryingIoctl(fd_, request, argument); }

void V4l2Node::close() {
  // Not retried on EINTR: on Linux the descriptor is released either way.
  if (fd_ != -1) v4l2Calls().close(std::exchange(fd_, -1));
}

}  // namespace tempello::capture::v4l2
