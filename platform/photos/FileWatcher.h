#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace tempello::photos {

// Calls `onWrite` on a thread of its own each time `file` is written and
// closed, by this process or any other (the file need not exist yet). Uses
// inotify on the file's folder; where that is missing it calls `onWrite` once a
// second instead. Needs no event loop.
class FileWatcher {
 public:
  FileWatcher(const std::filesystem::path& file, std::function<void()> onWrite);
  ~FileWatcher();
  FileWatcher(const FileWatcher&) = delete;
  FileWatcher& operator=(const FileWatcher&) = delete;

 private:
  void run();
  bool drainEvents();  // true when one of them was about the file

  std::string fileName_;
  std::function<void()> onWrite_;
  int inotify_ = -1;
  int stop_ = -1;  // an eventfd written to end the thread
  std::thread thread_;
};

}  // namespace tempello::photos
