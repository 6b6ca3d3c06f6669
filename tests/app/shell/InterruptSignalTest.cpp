// SIGTERM and SIGINT: calls on the main thread while an InterruptSignal lives,
// and for the window application the same end as closing its window.
#include "app/shell/InterruptSignal.h"
#include "tests/app/shell/AppProcesses.h"
#include "tests/app/shell/PrivateSessionBus.h"
#include "tests/support/EventLoop.h"

#include <QFile>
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

// The window application ends normally, with status 0, rather than being killed.
// (A capture's movie stored on the way is tested on the window itself.)
TEST(WindowApplication, SigtermAndSigintCloseItsWindowAndItEndsWithStatusZero) {
  for (const int signal : {SIGTERM, SIGINT}) {
    AppProcesses apps;
    apps.environment = withoutSessionBus(apps.environment, apps.home());
    QProcess& window = apps.start();
    ASSERT_TRUE(runEventsUntil([&] { return QFile::exists(apps.socketFile()); }))
        << apps.errorsOf(window).toStdString();
    // A second start brings it to the front from its event loop: by then it
    // listens for the signals.
    ASSERT_EQ(apps.run(), 0);
    ASSERT_TRUE(apps.waitForActivations(window, 1)) << apps.errorsOf(window).toStdString();
    ::kill(static_cast<pid_t>(window.processId()), signal);
    ASSERT_TRUE(window.waitForFinished(60'000)) << signal;
    EXPECT_EQ(window.exitStatus(), QProcess::NormalExit) << signal;
    EXPECT_EQ(window.exitCode(), 0) << apps.errorsOf(window).toStdString();
  }
}

}  // namespace
}  // namespace tempello::testing
