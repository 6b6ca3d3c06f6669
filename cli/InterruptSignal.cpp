#include "cli/InterruptSignal.h"

#include <atomic>
#include <csignal>

namespace tempello::cli {

namespace {

std::atomic<int> pendingInterrupts = 0;

extern "C" void countInterrupt(int) { pendingInterrupts.fetch_add(1); }

void install(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

InterruptSignal::InterruptSignal(std::function<void()> onInterrupt) {
  pendingInterrupts = 0;
  install(countInterrupt);
  // A signal handler may do almost nothing; the main thread picks the signal up.
  poll_.setInterval(50);
  QObject::connect(&poll_, &QTimer::timeout, [onInterrupt = std::move(onInterrupt)] {
    if (pendingInterrupts.exchange(0) > 0) onInterrupt();
  });
  poll_.start();
}

InterruptSignal::~InterruptSignal() { install(SIG_DFL); }

}  // namespace tempello::cli
