/*
 * Holds one process-wide pointer to the table of system calls that the V4L2 code goes through. It
 * starts at a table of the real calls; a ScopedV4l2Calls points it at its own copy and puts the
 * earlier pointer back when destroyed. retryingIoctl() looks the table up again for each attempt,
 * so a swap takes effect from the next call.
 */
#include "platform/capture/v4l2/V4l2Calls.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <utility>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace tempello::capture::v4l2 {

namespace {

// Function-local statics are built on first use, so the table is ready even for a caller that runs
// during static initialisation.
std::atomic<const V4l2Calls*>& current() {
  static const V4l2Calls nativeCalls = V4l2Calls::native();
  static std::atomic<const V4l2Calls*> table{&nativeCalls};
  return table;
}

// The number of a "videoN" node name, or -1.
int videoNumber(const std::string& name) {
  constexpr std::string_view prefix = "video";
  // A bare "video" has no number and is turned away here, before the digits are parsed.
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return -1;
  int number = -1;
  const char* digits = name.data() + prefix.size();
  const auto [end, error] = std::from_chars(digits, name.data() + name.size(), number);
  // The digits must reach the end of the name: "video10" gives 10, "video1x" gives -1.
  return error == std::errc() && end == name.data() + name.size() ? number : -1;
}

std::vector<std::string> listVideoNodes() {
  std::vector<std::pair<int, std::string>> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev", error)) {
    const std::string name = entry.path().filename().string();
    if (const int number = videoNumber(name); number >= 0) found.emplace_back(number, entry.path().string());
  }
  // Pairs sort by number first, so video2 comes before video10, which sorting by text would
  // reverse.
  std::sort(found.begin(), found.end());
  std::vector<std::string> paths;
  for (auto& [number, path] : found) paths.push_back(std::move(path));
  return paths;
}

}  // namespace

V4l2Calls V4l2Calls::native() {
  return {
      .open = [](const char* path, int flags) { return ::open(path, flags); },
      .close = [](int fd) { return ::close(fd); },
      .ioctl = [](int fd, unsigned long request, void* argument) { return ::ioctl(fd, request, argument); },
      .mmap = [](std::size_t length, int protection, int flags, int fd,
                 off_t offset) { return ::mmap(nullptr, length, protection, flags, fd, offset); },
      .munmap = [](void* address, std::size_t length) { return ::munmap(address, length); },
      .poll = [](pollfd* fds, nfds_t count, int timeoutMilliseconds) { return ::poll(fds, count, timeoutMilliseconds); },
      .videoNodes = listVideoNodes,
  };
}

const V4l2Calls& v4l2Calls() { return *current().load(std::memory_order_acquire); }

ScopedV4l2Calls::ScopedV4l2Calls(V4l2Calls replacement)
    : table_(std::move(replacement)), previous_(current().exchange(&table_)) {}

// Nested scopes must end in reverse order, or an outer table that is already destroyed would be
// put back.
ScopedV4l2Calls::~ScopedV4l2Calls() { current().store(previous_); }

int retryingIoctl(int fd, unsigned long request, void* argument) {
  int result;
  do {
    result = v4l2Calls().ioctl(fd, request, argument);
  } while (result == -1 && errno == EINTR);
  return result;
}

}  // namespace tempello::capture::v4l2
