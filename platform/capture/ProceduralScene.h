#pragma once

#include "platform/capture/Scene.h"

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

 private:
  double shutterSeconds_;
};

}  // namespace tempello::capture
