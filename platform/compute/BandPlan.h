#pragma once

#include "platform/compute/CommandQueue.h"

#include <optional>
#include <utility>

namespace tempello::compute {

// How one dispatch is cut for the workers: bands of whole rows of threadgroups,
// full width, clipped to texture 0 so that positions outside it never run.
struct BandPlan {
  int width = 0;  // positions run in each row
  int height = 0;  // rows run
  int groupHeight = 1;
  int bandCount = 0;

  // A few bands per thread, so that a thread slowed by others still finishes
  // with them. None when a threadgroup is empty.
  static std::optional<BandPlan> make(GridSize threadgroups, GridSize threadsPerThreadgroup, int textureWidth,
                                      int textureHeight, int threadCount);

  // Rows [first, second) of band `band`.
  std::pair<int, int> rows(int band) const;
};

}  // namespace tempello::compute
