#pragma once

#include "platform/imaging/PixelBuffer.h"

#include <vector>

namespace tempello::bench {

// A time-lapse-like picture sequence for measuring the encoder: a textured
// ground under a changing light, a sky gradient with clouds drifting across,
// and a little sensor noise in every frame, so that no two frames are alike
// and the picture has the fine detail of a photograph rather than flat colour.
class LandscapeFrames {
 public:
  LandscapeFrames(int width, int height);

  // Frame `index` of the sequence; frames differ from one index to the next.
  imaging::PixelBufferPtr frame(int index) const;

 private:
  int width_;
  int height_;
  std::vector<float> ground_;  // width x height, 0..1
  std::vector<float> blades_;  // width x height, -1..1: grass, sharp across, long along
  std::vector<float> clouds_;  // (2 x width) x height, 0..1, slides left
};

}  // namespace tempello::bench
