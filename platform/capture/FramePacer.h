#pragma once

#include <chrono>
#include <cstdint>

namespace tempello::capture {

// Which of a camera's frames are delivered when the frame handler cannot keep
// up with the camera's rate. The share of frames delivered follows what the
// handler has lately managed, and the frames left out are spread evenly
// across time: at 20 of 30 frames a second every third frame is skipped,
// never a run of frames followed by a gap. A long exposure stacked from them
// samples its window evenly.
//
// One frame may wait while the previous one is handled, so that a handler
// whose time varies around the frame interval loses nothing; a frame due when
// one is already waiting is skipped.
//
// Not thread-safe: its owner serialises the calls.
class FramePacer {
 public:
  using Duration = std::chrono::duration<double>;

  explicit FramePacer(Duration frameInterval);

  // At each frame time of the camera: whether this frame is delivered, given
  // how many are with the handler (being handled or waiting).
  bool frameDue(int framesWithHandler);
  // The handler spent `time` on one frame.
  void frameHandled(Duration time);

  // The share of frames the pacer currently delivers, 0..1.
  double share() const;
  std::int64_t framesDue() const { return framesDue_; }
  std::int64_t framesSkipped() const { return framesSkipped_; }

 private:
  Duration frameInterval_;
  Duration typicalHandling_;
  double credit_ = 0;
  std::int64_t framesDue_ = 0;
  std::int64_t framesSkipped_ = 0;
};

}  // namespace tempello::capture
