#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace tempello::media {

// How hard the encoder works on each frame. Every level keeps the fine detail
// of a camera picture (SSIM of at least 0.98 against the appended frames on a
// textured scene); slower levels spend more time to make smaller files of
// the same or better quality. Measured in bench/media/README.md.
enum class EncoderQuality { fast, balanced, best };

// The x265 settings a level stands for: a speed preset and a constant rate
// factor (lower is better looking and larger).
struct EncoderTuning {
  std::string preset;
  int crf = 0;
};

EncoderTuning tuningOf(EncoderQuality quality);

// "fast", "balanced", "best", and back; none for any other name.
std::string_view qualityName(EncoderQuality quality);
std::optional<EncoderQuality> qualityFromName(std::string_view name);

// The best level whose encoding (conversion, encoding and writing) keeps up
// with one frame every `frameInterval` at this movie size on a two-core
// machine with another busy process (a long exposure's stacking, other
// programs). For a long exposure pass the time between recorded frames.
// Below the fastest level's pace it is `fast`.
EncoderQuality defaultQuality(std::chrono::duration<double> frameInterval, int width, int height);

}  // namespace tempello::media
