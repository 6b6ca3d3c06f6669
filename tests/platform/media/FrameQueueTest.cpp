#include "platform/media/FrameQueue.h"

#include <gtest/gtest.h>

namespace tempello::media {
namespace {

using Clock = std::chrono::steady_clock;

QueuedFrame frameAt(std::int64_t index) { return {imaging::PixelBuffer::create(2, 2), index}; }

TEST(MediaFrameQueue, RefusesFramesBeyondItsCapacityAndHandsThemOutInOrder) {
  FrameQueue queue(2);
  EXPECT_FALSE(queue.full());
  EXPECT_TRUE(queue.tryPush(frameAt(1)));
  EXPECT_TRUE(queue.tryPush(frameAt(2)));
  EXPECT_TRUE(queue.full());
  EXPECT_FALSE(queue.tryPush(frameAt(3)));
  EXPECT_EQ(queue.popUntil(Clock::now())->index, 1);
  EXPECT_FALSE(queue.full());
  EXPECT_TRUE(queue.tryPush(frameAt(4)));
  EXPECT_EQ(queue.popUntil(Clock::now())->index, 2);
  EXPECT_EQ(queue.popUntil(Clock::now())->index, 4);
  EXPECT_FALSE(queue.popUntil(Clock::now()));  // empty: none once the deadline has passed
}

TEST(MediaFrameQueue, AClosedQueueRefusesFramesButHandsOutTheQueuedOnes) {
  FrameQueue queue(2);
  ASSERT_TRUE(queue.tryPush(frameAt(7)));
  queue.close();
  EXPECT_TRUE(queue.full());
  EXPECT_FALSE(queue.tryPush(frameAt(8)));
  EXPECT_FALSE(queue.closedAndEmpty());
  EXPECT_EQ(queue.popUntil(Clock::now() + std::chrono::hours(1))->index, 7);
  EXPECT_TRUE(queue.closedAndEmpty());
  EXPECT_FALSE(queue.popUntil(Clock::now() + std::chrono::hours(1)));  // closed: returns at once
}

TEST(MediaFrameQueue, ClearDropsTheQueuedFrames) {
  FrameQueue queue(2);
  ASSERT_TRUE(queue.tryPush(frameAt(1)));
  ASSERT_TRUE(queue.tryPush(frameAt(2)));
  queue.clear();
  EXPECT_FALSE(queue.full());
  EXPECT_FALSE(queue.popUntil(Clock::now()));
}

}  // namespace
}  // namespace tempello::media
