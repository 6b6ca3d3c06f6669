#pragma once

#include "platform/capture/CaptureTypes.h"
#include "platform/capture/sim/Scene.h"

namespace tempello::capture {

// A dusk sky over a dark skyline: clouds drift slowly across the sky and car
// lights stream along a road, so that both blur and light trails show. The
// same time always gives the same picture.
class ProceduralScene final : public Scene {
 public:
  // `shutterSeconds`: how long each frame is exposed; lights that move during
  // it are drawn as streaks, as a sensor sees them.
  explicit ProceduralScene(double shutterSeconds = 0) : shutterSeconds_(shutterSeconds) {}
  bool render(double seconds, imaging::PixelBuffer& frame) override;

  // Draws the part of the scene, as drawn at `sceneSize`, whose top left
  // corner lies at (left, top), into the whole frame: the same pixels as
  // drawing the whole scene at that size and cutting the frame out of it, at
  // the cost of the frame's pixels only. The part must lie within the scene.
  void renderPart(double seconds, Dimensions sceneSize, int left, int top, imaging::PixelBuffer& frame) const;

 private:
  double shutterSeconds_;
};

}  // namespace tempello::capture
