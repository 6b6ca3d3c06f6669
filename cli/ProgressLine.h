#pragma once

#include <cstdint>
#include <string>

namespace tempello::cli {

// "[########------------]  12/30 frames  elapsed 00:00:06  left 00:00:09", with
// "  2 dropped" after the counts once the movie has missed frames.
std::string progressLine(std::int64_t done, std::int64_t total, double elapsedSeconds, double secondsLeft,
                         std::int64_t dropped = 0, int barWidth = 24);

}  // namespace tempello::cli
