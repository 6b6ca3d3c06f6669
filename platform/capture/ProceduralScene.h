#pragma once

#include "platform/capture/Scene.h"

namespace tempello::capture {

// A dusk sky over a dark skyline: clouds drift slowly across the sky and car
// lights stream along a road, so that both blur and light trails show. The
// same time always gives the same picture.
class ProceduralScene final : public Scene {
 public:
  bool render(double seconds, imaging::PixelBuffer& frame) override;
};

}  // namespace tempello::capture
