#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/RepeatingTimer.h"
#include "tests/support/EventLoop.h"

#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace tempello::dispatch {
namespace {

TEST(DispatchQueue, RunsWorkInOrderOnOneThreadOfItsOwn) {
  std::vector<int> order;
  std::vector<std::thread::id> threads;
  {
    DispatchQueue queue("test queue", QoS::userInteractive);
    EXPECT_EQ(queue.label(), "test queue");
    for (int i = 0; i < 100; ++i) {
      queue.async([&, i] {
        order.push_back(i);
        threads.push_back(std::this_thread::get_id());
        EXPECT_TRUE(queue.isCurrent());
      });
    }
    queue.drain();
    EXPECT_FALSE(queue.isCurrent());
  }
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
  for (auto id : threads) EXPECT_EQ(id, threads.front());
  EXPECT_NE(threads.front(), std::this_thread::get_id());
}

TEST(DispatchQueue, SyncWaitsAndMayBeCalledFromTheQueueItself) {
  DispatchQueue queue("sync");
  int value = 0;
  queue.sync([&] {
    queue.sync([&] { value = 1; });
    value += 1;
  });
  EXPECT_EQ(value, 2);
  EXPECT_THROW(queue.sync([] { throw std::runtime_error("boom"); }), std::runtime_error);
}

TEST(DispatchQueue, DestructionRunsWhatIsStillQueued) {
  std::atomic<int> ran = 0;
  {
    DispatchQueue queue("drain");
    queue.async([] { QThread::msleep(20); });
    for (int i = 0; i < 10; ++i) queue.async([&] { ++ran; });
  }
  EXPECT_EQ(ran, 10);
}

TEST(MainQueue, WorkFromOtherThreadsRunsOnTheMainThread) {
  std::atomic<bool> done = false;
  std::thread::id ranOn;
  asyncGlobal(QoS::utility, [&] {
    asyncMain([&] {
      ranOn = std::this_thread::get_id();
      done = true;
    });
  });
  ASSERT_TRUE(testing::runEventsUntil([&] { return done.load(); }));
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(RepeatingTimer, RepeatsUntilInvalidated) {
  int ticks = 0;
  RepeatingTimer timer(std::chrono::milliseconds(5), [&] { ++ticks; });
  EXPECT_FALSE(timer.isValid());
  timer.schedule();
  EXPECT_TRUE(timer.isValid());
  ASSERT_TRUE(testing::runEventsUntil([&] { return ticks >= 3; }));
  timer.invalidate();
  EXPECT_FALSE(timer.isValid());
  const int stoppedAt = ticks;
  testing::runEventsUntil([] { return false; }, std::chrono::milliseconds(30));
  EXPECT_EQ(ticks, stoppedAt);
}

}  // namespace
}  // namespace tempello::dispatch
