#include "platform/media/EncoderQuality.h"

#include <array>

namespace tempello::media {

namespace {

struct Level {
  EncoderQuality quality;
  std::string_view name;
  EncoderTuning tuning;
  // Processor seconds a frame takes per million pixels through MovieWriter
  // (conversion, encoding, writing; all threads), the larger of the two movie
  // sizes' figures in bench/media/README.md. With another busy process on a
  // two-core machine the writer has one core, so this is also a frame's time.
  double loadedSecondsPerMegapixel;
  // Bytes a frame takes per million pixels on the textured scene with sensor
  // noise in bench/media/README.md (the larger of the two sizes), a quarter
  // more for scenes busier still.
  double bytesPerMegapixel;
};

// Best first.
const std::array<Level, 3> kLevels{{
    {EncoderQuality::best, "best", {"veryfast", 13}, 0.274, 1.25 * 1697 * 1024 / 12.19},
    {EncoderQuality::balanced, "balanced", {"ultrafast", 12}, 0.126, 1.25 * 1468 * 1024 / 12.19},
    {EncoderQuality::fast, "fast", {"ultrafast", 24}, 0.076, 1.25 * 122 * 1024 / 12.19},
}};

// The level below which no default goes: it keeps the fine detail of a
// camera picture (SSIM >= 0.98). A movie is the user's archive; when no
// level keeps up, the queue and the journal hold the backlog instead.
constexpr EncoderQuality kLowestDefault = EncoderQuality::balanced;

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
    if (level.quality == kLowestDefault) break;
    if (level.loadedSecondsPerMegapixel * megapixels <= kShareOfInterval * frameInterval.count()) return level.quality;
  }
  return kLowestDefault;
}

double estimatedSecondsPerFrame(EncoderQuality quality, int width, int height) {
  return levelOf(quality).loadedSecondsPerMegapixel * static_cast<double>(width) * height / 1e6;
}

std::uint64_t estimatedFrameBytes(EncoderQuality quality, int width, int height) {
  const double megapixels = static_cast<double>(width) * height / 1e6;
  return static_cast<std::uint64_t>(levelOf(quality).bytesPerMegapixel * megapixels);
}

}  // namespace tempello::media
