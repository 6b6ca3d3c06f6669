#include "cli/ProgressLine.h"

#include "app/model/CaptureSettings.h"

#include <algorithm>
#include <cstdio>

namespace tempello::cli {

std::string progressLine(std::int64_t done, std::int64_t total, double elapsedSeconds, double secondsLeft,
                         std::int64_t dropped, int barWidth) {
  const std::int64_t filled = total > 0 ? std::clamp<std::int64_t>(done * barWidth / total, 0, barWidth) : 0;
  std::string bar(static_cast<std::size_t>(filled), '#');
  bar.append(static_cast<std::size_t>(barWidth - filled), '-');
  char counts[64];
  std::snprintf(counts, sizeof counts, "%*lld/%lld frames", static_cast<int>(std::to_string(total).size()),
                static_cast<long long>(done), static_cast<long long>(total));
  const std::string drops = dropped > 0 ? "  " + std::to_string(dropped) + " dropped" : "";
  return "[" + bar + "]  " + counts + drops + "  elapsed " + formatDuration(static_cast<float>(elapsedSeconds)) + "  left " +
         formatDuration(static_cast<float>(std::max(0.0, secondsLeft)));
}

}  // namespace tempello::cli
