/*
 * Follows pictures round a FrameQueue: take() hands one out, push() queues it with an index, pop()
 * returns both, and giveBack() makes the picture free for the next take(). A count of the pictures
 * made tells reuse from new allocation. Everything runs on one thread, so pop() is called just
 * when a frame is queued or the queue is closed; otherwise it would wait for good.
 */
#include "platform/media/FrameQueue.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace tempello::media {
namespace {

Frame smallPicture() {
  Frame picture(av_frame_alloc());
  // FFmpeg needs format and size set before av_frame_get_buffer(). At 2 by 2, each chroma plane of
  // YUV420P has exactly one sample.
  picture->format = AV_PIX_FMT_YUV420P;
  picture->width = 2;
  picture->height = 2;
  EXPECT_EQ(av_frame_get_buffer(picture.get(), 0), 0);
  return picture;
}

class MediaFrameQueue : public ::testing::Test {
 protected:
  // Counts the pictures it makes.
  FrameQueue queueOf(std::size_t capacity) {
    // The maker captures the fixture, so a queue must not outlive its test.
    return FrameQueue(capacity, [this] {
      ++made_;
      return smallPicture();
    });
  }

  int made_ = 0;
};

// The budget counts every picture made: queued, being filled or being encoded.
TEST_F(MediaFrameQueue, MakesPicturesUpToItsCapacityAndReusesThem) {
  FrameQueue queue = queueOf(2);
  Frame first = queue.take();
  Frame second = queue.take();
  ASSERT_TRUE(first && second);
  EXPECT_FALSE(queue.hasRoom());
  EXPECT_FALSE(queue.take());
  // push() takes the ownership away, so the bare address is kept to recognise the picture later.
  AVFrame* const firstAddress = first.get();
  ASSERT_TRUE(queue.push(std::move(first), 1));
  EXPECT_FALSE(queue.hasRoom());  // queued still counts
  std::optional<QueuedPicture> popped = queue.pop();
  ASSERT_TRUE(popped);
  EXPECT_EQ(popped->index, 1);
  queue.giveBack(std::move(popped->picture));
  EXPECT_TRUE(queue.hasRoom());
  EXPECT_EQ(queue.take().get(), firstAddress);  // the same picture again
  EXPECT_EQ(made_, 2);
}

// When every picture is taken, the newest queued frame whose picture is safe
// elsewhere gives it up and stays queued, in its place, without it.
TEST_F(MediaFrameQueue, TheNewestSafeFrameGivesUpItsPictureAndStaysQueued) {
  FrameQueue queue = queueOf(3);
  std::vector<AVFrame*> addresses;
  for (std::int64_t index : {0, 1, 2}) {
    Frame picture = queue.take();
    addresses.push_back(picture.get());
    ASSERT_TRUE(queue.push(std::move(picture), index));
  }
  EXPECT_FALSE(queue.take());
  EXPECT_FALSE(queue.evictNewest([](std::int64_t) { return false; }));
  // Frames 0 and 1 both qualify and 2 does not; the newest of the two, 1, has to be the one
  // chosen.
  const Frame evicted = queue.evictNewest([](std::int64_t index) { return index <= 1; });
  EXPECT_EQ(evicted.get(), addresses[1]);
  for (std::int64_t index : {0, 1, 2}) {
    std::optional<QueuedPicture> popped = queue.pop();
    ASSERT_TRUE(popped);
    EXPECT_EQ(popped->index, index);
    EXPECT_EQ(popped->picture.get(), index == 1 ? nullptr : addresses[static_cast<std::size_t>(index)]);
  }
  EXPECT_EQ(made_, 3);
}

TEST_F(MediaFrameQueue, HandsOutPicturesInOrder) {
  FrameQueue queue = queueOf(3);
  // The gap between 5 and 7 shows that indices need not be consecutive.
  for (std::int64_t index : {4, 5, 7}) ASSERT_TRUE(queue.push(queue.take(), index));
  for (std::int64_t index : {4, 5, 7}) EXPECT_EQ(queue.pop()->index, index);
}

TEST_F(MediaFrameQueue, AClosedQueueRefusesPicturesButHandsOutTheQueuedOnes) {
  FrameQueue queue = queueOf(3);
  ASSERT_TRUE(queue.push(queue.take(), 7));
  // Taken before close(), so the refused push below has a real picture and fails because of the
  // closing alone.
  Frame late = queue.take();
  queue.close();
  EXPECT_FALSE(queue.hasRoom());
  EXPECT_FALSE(queue.take());
  EXPECT_FALSE(queue.push(std::move(late), 8));
  EXPECT_EQ(queue.pop()->index, 7);
  EXPECT_FALSE(queue.pop());  // closed and empty: returns at once
}

TEST_F(MediaFrameQueue, ClearMakesTheQueuedPicturesFreeAgain) {
  FrameQueue queue = queueOf(2);
  ASSERT_TRUE(queue.push(queue.take(), 1));
  ASSERT_TRUE(queue.push(queue.take(), 2));
  EXPECT_FALSE(queue.hasRoom());
  queue.clear();
  // Both takes must be served by the cleared pictures: made_ stays at 2.
  EXPECT_TRUE(queue.take());
  EXPECT_TRUE(queue.take());
  EXPECT_EQ(made_, 2);
  queue.close();
  EXPECT_FALSE(queue.pop());
}

}  // namespace
}  // namespace tempello::media
