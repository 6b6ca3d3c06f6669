#pragma once

#include <cstdint>
#include <string>

namespace tempello::cli {

// "[########------------]  12/30 frames  elapsed 00:00:06  left 00:00:09"
std::string progressLine(std::int64_t done, std::int64_t total, double elapsedSeconds, double secondsLeft,
                         int barWidth = 24);

}  // namespace tempello::cli
