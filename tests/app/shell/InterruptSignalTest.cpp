// SIGTERM and SIGINT: calls on the main thread while an InterruptSignal lives.
#include "app/shell/InterruptSignal.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>

namespace tempello::testing {
namespace {

std::atomic<int> earlierHandlerCalls = 0;
extern "C" void countInEarlierHandler(int) { earlierHandlerCalls.fetch_add(1); }

TEST(InterruptSignal, EachSignalIsACallFromTheEventLoopAndTheEarlierHandlersComeBackAfter) {
  struct sigaction earlier {};
  earlier.sa_handler = countInEarlierHandler;
  sigemptyset(&earlier.sa_mask);
  struct sigaction savedInterrupt {};
  struct sigaction savedTerminate {};
  sigaction(SIGINT, &earlier, &savedInterrupt);
  sigaction(SIGTERM, &earlier, &savedTerminate);
  {
    int calls = 0;
    shell::InterruptSignal interrupt([&calls] { ++calls; });
    for (const int signal : {SIGINT, SIGTERM}) {
      const int before = calls;
      ::raise(signal);
      EXPECT_EQ(calls, before) << "the handler itself calls nothing";
      EXPECT_TRUE(runEventsUntil([&] { return calls == before + 1; })) << signal;
    }
    EXPECT_EQ(earlierHandlerCalls, 0);
  }
  for (const int signal : {SIGINT, SIGTERM}) ::raise(signal);
  EXPECT_EQ(earlierHandlerCalls, 2);
  sigaction(SIGINT, &savedInterrupt, nullptr);
  sigaction(SIGTERM, &savedTerminate, nullptr);
}

}  // namespace
}  // namespace tempello::testing
