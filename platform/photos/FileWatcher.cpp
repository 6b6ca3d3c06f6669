/*
 * Turns inotify events on a folder into callbacks about one file name in it. The constructor
 * starts a thread that sleeps in poll() until the folder has events, the fallback interval passes
 * or the destructor writes to stop_. Events drained together lead to a single callback, so it
 * tells that something was written, not how often.
 */
#include "platform/photos/FileWatcher.h"

#include "platform/base/Log.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace tempello::photos {

namespace {

constexpr int kFallbackIntervalMs = 1000;

}  // namespace

FileWatcher::FileWatcher(const std::filesystem::path& file, std::function<void()> onWrite)
    : fileName_(file.filename().string()), onWrite_(std::move(onWrite)) {
  stop_ = ::eventfd(0, EFD_CLOEXEC);
  inotify_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  const std::filesystem::path folder = file.parent_path();
  // The folder is watched because a watch on the file would stay with the old inode when a new
  // file is renamed over it.
  if (inotify_ >= 0 && ::inotify_add_watch(inotify_, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO) < 0) {
    logLine("photo library: cannot watch " + folder.string() + " (" + std::strerror(errno) +
            "); looking for changes once a second");
    ::close(inotify_);
    inotify_ = -1;
  }
  thread_ = std::thread([this] { run(); });
}

FileWatcher::~FileWatcher() {
  const std::uint64_t one = 1;
  if (::write(stop_, &one, sizeof one) != sizeof one) logLine("photo library: cannot stop the file watcher");
  // Joined before the descriptors are closed, as the thread polls them. This waits for a running
  // onWrite_, which must therefore not destroy the watcher.
  thread_.join();
  if (inotify_ >= 0) ::close(inotify_);
  ::close(stop_);
}

void FileWatcher::run() {
  pthread_setname_np(pthread_self(), "photos.watch");
  std::array<pollfd, 2> waits{pollfd{stop_, POLLIN, 0}, pollfd{inotify_, POLLIN, 0}};
  const nfds_t count = inotify_ >= 0 ? 2 : 1;
  const int timeout = inotify_ >= 0 ? -1 : kFallbackIntervalMs;
  for (;;) {
    const int ready = ::poll(waits.data(), count, timeout);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) logLine(std::string("photo library: the file watcher stops: ") + std::strerror(errno));
    if (ready < 0 || (waits[0].revents & POLLIN) != 0) return;
    if (ready == 0 || drainEvents()) onWrite_();
  }
}

bool FileWatcher::drainEvents() {
  alignas(inotify_event) std::array<char, 4096> buffer;
  bool matched = false;
  for (;;) {
    const ssize_t length = ::read(inotify_, buffer.data(), buffer.size());
    if (length <= 0) return matched;  // EAGAIN: all read
    for (ssize_t offset = 0; offset < length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + offset);
      // A full queue has dropped events, perhaps one about this file, so it counts as a match.
      const bool eventsLost = (event->mask & IN_Q_OVERFLOW) != 0;
      if (eventsLost || (event->len > 0 && fileName_ == event->name)) matched = true;
      // Records vary in length: a header of 16 bytes with len 32 puts the next one 48 bytes on.
      offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
}

}  // namespace tempello::photos
