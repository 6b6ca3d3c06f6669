#pragma once

#include "platform/media/FfmpegHandles.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace tempello::media {

struct QueuedPicture {
  Frame picture;  // none when the frame waits on disk (evicted)
  std::int64_t index = 0;
};

// The hand-over of frames between the appending thread and the encoder
// thread, with their converted pictures within a fixed number of pictures
// (the memory budget). The appending thread takes a picture, fills it and
// pushes it; the encoder thread pops it and gives it back once encoded, to be
// taken again. Pictures are made by `allocate` only while fewer than
// `capacity` exist. When all are in use, a queued frame whose picture is safe
// elsewhere (on disk) gives its picture up: the queue of frames has no limit,
// only the pictures in memory have one.
class FrameQueue {
 public:
  FrameQueue(std::size_t capacity, std::function<Frame()> allocate);

  std::size_t capacity() const { return capacity_; }
  // A picture to fill: a given-back one, or a new one while the budget
  // allows; null when all are in use or the queue is closed. `allocate`
  // throwing is passed on.
  Frame take();
  // True when take() would give a picture.
  bool hasRoom() const;
  // The picture of the newest queued frame for which `isSafe(index)` holds,
  // taken from it: the frame stays queued without its picture. Null when no
  // queued frame has a picture that is safe.
  Frame evictNewest(const std::function<bool(std::int64_t)>& isSafe);
  // Queues a taken picture; false when the queue is closed (it keeps the
  // picture as a free one).
  bool push(Frame picture, std::int64_t index);
  // Returns a taken or popped picture for reuse.
  void giveBack(Frame picture);
  // The oldest queued frame; waits until there is one or the queue is
  // closed and empty (then none).
  std::optional<QueuedPicture> pop();
  // Refuses further pictures and wakes the consumer; queued ones stay to be popped.
  void close();
  // Drops the queued pictures (back to the free ones).
  void clear();

 private:
  const std::size_t capacity_;
  const std::function<Frame()> allocate_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<QueuedPicture> queued_;
  std::vector<Frame> free_;
  std::size_t made_ = 0;
  bool closed_ = false;
};

}  // namespace tempello::media
