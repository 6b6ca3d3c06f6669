/*
 * Cuts the rows of a dispatch into bands of whole threadgroup rows, whose sizes differ by at most
 * one such row before the last is clipped.
 */
#include "platform/compute/BandPlan.h"

#include <algorithm>
#include <cstdint>

namespace tempello::compute {

namespace {
constexpr int kBandsPerThread = 4;

int clippedExtent(int groups, int threadsPerGroup, int textureExtent) {
  // Multiplied in 64 bits, as the product may exceed an int before it is clipped.
  const std::int64_t extent = static_cast<std::int64_t>(std::max(groups, 0)) * threadsPerGroup;
  return static_cast<int>(std::min<std::int64_t>(extent, std::max(textureExtent, 0)));
}
}  // namespace

std::optional<BandPlan> BandPlan::make(GridSize threadgroups, GridSize threadsPerThreadgroup, int textureWidth,
                                       int textureHeight, int threadCount) {
  if (threadsPerThreadgroup.width < 1 || threadsPerThreadgroup.height < 1 || threadsPerThreadgroup.depth < 1)
    return std::nullopt;
  BandPlan plan;
  plan.groupHeight = threadsPerThreadgroup.height;
  // An empty grid is valid: its plan has no bands, unlike the nullopt above.
  if (threadgroups.depth < 1) return plan;
  plan.width = clippedExtent(threadgroups.width, threadsPerThreadgroup.width, textureWidth);
  plan.height = clippedExtent(threadgroups.height, threadsPerThreadgroup.height, textureHeight);
  if (plan.width == 0 || plan.height == 0) return plan;
  const int groupRows = (plan.height + plan.groupHeight - 1) / plan.groupHeight;
  plan.bandCount = std::min(groupRows, std::max(threadCount, 1) * kBandsPerThread);
  return plan;
}

std::pair<int, int> BandPlan::rows(int band) const {
  // A height of 100 in groups of 8 makes 13 group rows. Four bands start at group rows 0, 3, 6 and
  // 9, and the last ends at row 100, not 104.
  const int groupRows = (height + groupHeight - 1) / groupHeight;
  const int firstGroup = groupRows * band / bandCount;
  const int endGroup = groupRows * (band + 1) / bandCount;
  return {firstGroup * groupHeight, std::min(endGroup * groupHeight, height)};
}

}  // namespace tempello::compute
