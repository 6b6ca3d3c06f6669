#include "platform/base/Log.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace tempello {

namespace {
std::mutex& consoleMutex() {
  static std::mutex mutex;
  return mutex;
}
}  // namespace

void logLine(std::string_view line) {
  std::lock_guard lock(consoleMutex());
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

void fatal(std::string_view message) {
  logLine(message);
  std::_Exit(EXIT_FAILURE);
}

}  // namespace tempello
