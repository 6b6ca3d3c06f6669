#include "app/shell/InterruptSignal.h"

#include <atomic>
#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace tempello::shell {

namespace {

// The write end of the live object's pipe, for the handler.
std::atomic<int> interruptPipe = -1;
static_assert(std::atomic<int>::is_always_lock_free, "read from a signal handler");

// A signal handler may do almost nothing: one byte wakes the main thread. The
// pipe does not block; when it is full the main thread has a call coming anyway.
extern "C" void noteInterrupt(int) {
  const int savedErrno = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(interruptPipe.load(), &byte, 1);
  errno = savedErrno;
}

void install(int signal, void (*handler)(int), struct sigaction* previous) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // Other threads' blocking calls go on rather than fail with EINTR.
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, previous);
}

}  // namespace

InterruptSignal::InterruptSignal(std::function<void()> onInterrupt) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw std::system_error(errno, std::generic_category(), "cannot watch for Ctrl-C and SIGTERM");
  }
  readEnd_ = files::UniqueFd(ends[0]);
  writeEnd_ = files::UniqueFd(ends[1]);
  notifier_ = std::make_unique<QSocketNotifier>(readEnd_.get(), QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated,
                   [fd = readEnd_.get(), onInterrupt = std::move(onInterrupt)] {
                     char bytes[64];
                     while (::read(fd, bytes, sizeof bytes) > 0) {
                     }
                     onInterrupt();
                   });
  interruptPipe = writeEnd_.get();
  install(SIGINT, noteInterrupt, &previousInterrupt_);
  install(SIGTERM, noteInterrupt, &previousTerminate_);
}

InterruptSignal::~InterruptSignal() {
  sigaction(SIGINT, &previousInterrupt_, nullptr);
  sigaction(SIGTERM, &previousTerminate_, nullptr);
  interruptPipe = -1;
}

}  // namespace tempello::shell
