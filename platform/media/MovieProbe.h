#pragma once

#include <QImage>
#include <QSize>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tempello::media {

// What a movie file holds, read back with libavformat / libavcodec.
struct MovieInfo {
  std::string codecName;   // "hevc"
  std::string codecTag;    // "hvc1"
  std::string formatName;  // demuxer names, "mov,mp4,m4a,3gp,3g2,mj2"
  int width = 0;
  int height = 0;
  double rotationDegrees = 0;        // as players apply it; 0 without a display matrix
  std::int64_t frameCount = 0;       // packets counted in the video stream
  std::vector<double> frameTimes;    // presentation times in seconds, in decode order
  double durationSeconds = 0;
  std::string colorMatrix;           // "bt709", ...
  std::string colorRange;            // "tv" (limited) or "pc" (full)
};

// None if the file cannot be opened or has no video stream.
std::optional<MovieInfo> probeMovie(const std::filesystem::path& file);

// The first frame of the movie's video stream as an RGB picture, at its coded
// size (the track rotation is not applied); a null image on any failure.
QImage decodeFirstFrame(const std::filesystem::path& file);

}  // namespace tempello::media
