#pragma once

#include "platform/capture/sim/Scene.h"
#include "platform/imaging/PixelBuffer.h"
#include "platform/base/DeviceOrientation.h"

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
//
// The camera turns with the device that holds it. A frame's axes are the
// device's as held upright in portrait, so a device turned a quarter
// counterclockwise (landscape left) sees the scene a quarter turn clockwise:
// the sky along the frame's right edge. Landscape right puts the sky along the
// left edge, upside down at the bottom; face up, face down and unknown show
// the scene upright.
class SceneFeed {
 public:
  // Replays `videoScene`; without one, the procedural scene is drawn with each
  // frame's shutter time, so moving lights streak in long exposures. A video
  // shows no added motion blur.
  explicit SceneFeed(std::unique_ptr<Scene> videoScene = nullptr);

  // Safe from several threads; drawing is one at a time.
  bool render(double seconds, double shutterSeconds, double zoom, imaging::PixelBuffer& frame);

  // How the device holding the camera is held, from the next frame on. Any thread.
  void setDeviceOrientation(DeviceOrientation orientation);
  DeviceOrientation deviceOrientation() const;

 private:
  // Draws the scene upright into the whole frame.
  bool renderUpright(double seconds, double shutterSeconds, double zoom, imaging::PixelBuffer& frame);
  bool renderScene(double seconds, double shutterSeconds, imaging::PixelBuffer& frame);
  // `buffer`, made anew when it is not of that size.
  static imaging::PixelBuffer* sized(imaging::PixelBufferPtr& buffer, int width, int height);

  mutable std::mutex mutex_;
  DeviceOrientation orientation_ = DeviceOrientation::portrait;
  std::unique_ptr<Scene> videoScene_;
  imaging::PixelBufferPtr upright_;  // a turned frame's picture before the turn
  imaging::PixelBufferPtr scratch_;
  std::vector<int> columns_;  // for a zoom below 1: the scene column each frame column shows
};

}  // namespace tempello::capture
