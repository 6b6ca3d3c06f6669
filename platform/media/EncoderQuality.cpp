#include "platform/media/EncoderQuality.h"

#include <array>

namespace tempello::media {

namespace {

struct Level {
  EncoderQuality quality;
  std::string_view name;
  EncoderTuning tuning;
  // Seconds a frame takes per million pixels through MovieWriter with another
  // process keeping one of the two cores busy: the slower of the two movie
  // sizes in bench/media/README.md ("levels", loaded).
  double loadedSecondsPerMegapixel;
};

// Best first.
const std::array<Level, 3> kLevels{{
    {EncoderQuality::best, "best", {"veryfast", 13}, 0.246},
    {EncoderQuality::balanced, "balanced", {"ultrafast", 12}, 0.122},
    {EncoderQuality::fast, "fast", {"ultrafast", 24}, 0.059},
}};

// The share of the interval encoding may take: the rest is left for the
// camera, the rendering of each frame and the moments the machine is busier
// than in the measurement.
constexpr double kShareOfInterval = 0.8;

const Level& levelOf(EncoderQuality quality) {
  for (const Level& level : kLevels) {
    if (level.quality == quality) return level;
  }
  return kLevels.back();
}

}  // namespace

EncoderTuning tuningOf(EncoderQuality quality) { return levelOf(quality).tuning; }

std::string_view qualityName(EncoderQuality quality) { return levelOf(quality).name; }

std::optional<EncoderQuality> qualityFromName(std::string_view name) {
  for (const Level& level : kLevels) {
    if (level.name == name) return level.quality;
  }
  return std::nullopt;
}

EncoderQuality defaultQuality(std::chrono::duration<double> frameInterval, int width, int height) {
  const double megapixels = static_cast<double>(width) * height / 1e6;
  for (const Level& level : kLevels) {
    if (level.loadedSecondsPerMegapixel * megapixels <= kShareOfInterval * frameInterval.count()) return level.quality;
  }
  return EncoderQuality::fast;
}

}  // namespace tempello::media
