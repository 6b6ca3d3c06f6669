#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tempello::media {

// How much time and how many bytes the encoder spends on each frame, measured
// on a textured scene with sensor noise (bench/media/README.md):
//   fast      x265 ultrafast, CRF 24: SSIM 0.962, ~120 KiB a 3024 x 4032 frame
//   balanced  ultrafast, CRF 12: SSIM 0.983, ~1.4 MiB; the fine detail of a
//             camera picture stays (SSIM >= 0.98 at 3024 x 4032 and 2016 x 3840)
//   best      veryfast, CRF 13: SSIM 0.986, ~1.7 MiB, 2-3 times balanced's time
// (SSIM over all planes against the appended frames.)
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

// The level a capture gets unless the user chooses: `best` when its encoding
// (conversion, encoding and writing) keeps up with one frame every
// `frameInterval` at this movie size, taking at most 0.8 of the interval, on a
// two-core machine with other busy work (a long exposure's stacking, other
// programs); otherwise `balanced`, the lowest level that keeps a camera
// picture's detail. `fast` is only ever chosen by the user. For a long
// exposure pass the time between recorded frames. On the measured machine
// 3024 x 4032 gets best from 5 s, 2016 x 3840 from 3 s.
EncoderQuality defaultQuality(std::chrono::duration<double> frameInterval, int width, int height);

// About how long a frame of this size takes to encode at this level on a
// two-core machine with other busy work, in seconds.
double estimatedSecondsPerFrame(EncoderQuality quality, int width, int height);

// About the most a frame of this size takes at this level: the textured scene's
// measured size, a quarter more.
std::uint64_t estimatedFrameBytes(EncoderQuality quality, int width, int height);

}  // namespace tempello::media
