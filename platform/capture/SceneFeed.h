#pragma once

#include "platform/capture/Scene.h"
#include "platform/imaging/PixelBuffer.h"

#include <memory>
#include <mutex>
#include <vector>

namespace tempello::capture {

// The one scene that all lenses of the simulated camera look at, drawn as a
// lens of a given zoom sees it. Zoom 1 is the whole scene (the wide angle).
// Above 1 the lens sees the centre of the scene drawn zoom times larger; only
// that centre is drawn (a replayed video is scaled up whole and cut). Below 1
// the scene is drawn smaller in the middle and the border around it is filled
// with its mirror image, standing in for what lies beyond the scene's edges.
class SceneFeed {
 public:
  // Replays `videoScene`; without one, the procedural scene is drawn with each
  // frame's shutter time, so moving lights streak in long exposures. A video
  // shows no added motion blur.
  explicit SceneFeed(std::unique_ptr<Scene> videoScene = nullptr);

  // Safe from several threads; drawing is one at a time.
  bool render(double seconds, double shutterSeconds, double zoom, imaging::PixelBuffer& frame);

 private:
  bool renderScene(double seconds, double shutterSeconds, imaging::PixelBuffer& frame);
  imaging::PixelBuffer* scratch(int width, int height);

  std::mutex mutex_;
  std::unique_ptr<Scene> videoScene_;
  imaging::PixelBufferPtr scratch_;
  std::vector<int> columns_;  // for a zoom below 1: the scene column each frame column shows
};

}  // namespace tempello::capture
