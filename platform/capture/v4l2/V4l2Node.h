#pragma once

#include "platform/capture/v4l2/V4l2Error.h"

#include <string>

namespace tempello::capture::v4l2 {

// An open V4L2 device node: its file descriptor, closed when the node goes.
// Every call goes through the V4L2 seam (V4l2Calls.h). Errors are values
// (V4l2Error.h).
class V4l2Node {
 public:
  // Opens `path` for reading and writing without blocking (frames are waited
  // for with poll).
  static V4l2Result<V4l2Node> open(const std::string& path);

  ~V4l2Node();
  V4l2Node(V4l2Node&& other) noexcept;
  V4l2Node& operator=(V4l2Node&& other) noexcept;
  V4l2Node(const V4l2Node&) = delete;
  V4l2Node& operator=(const V4l2Node&) = delete;

  int fd() const { return fd_; }
  const std::string& path() const { return path_; }

  // ioctl on this node, tried again while interrupted: 0, or -1 and errno.
  int ioctl(unsigned long request, void* argument) const;
  // The error of a failed call on this node, to say it could not do `what`.
  V4l2Error failure(int code, std::string_view what) const { return callFailure(code, path_, what); }

 private:
  V4l2Node(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
  void close();

  std::string path_;
  int fd_ = -1;
};

}  // namespace tempello::capture::v4l2
