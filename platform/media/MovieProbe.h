#pragma once

#include <QImage>
#include <QSize>
#include <chrono>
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
  // The turn players give the decoded picture to show it upright, in degrees
  // clockwise as the viewer sees it, in (-180, 180]; 0 without a display matrix.
  // It is minus av_display_rotation_get() (which counts counterclockwise), the
  // way ffmpeg's own autorotation applies it, and equals the angle of the track
  // transform MovieSettings::rotationDegrees writes. ffprobe prints the
  // counterclockwise figure: "rotation of -90.00 degrees" here reads as 90.
  double rotationDegrees = 0;
  std::int64_t frameCount = 0;       // packets counted in the video stream
  std::vector<double> frameTimes;    // each packet's presentation time in seconds, ascending
  double durationSeconds = 0;
  std::string colorMatrix;           // "bt709", ...
  std::string colorRange;            // "tv" (limited) or "pc" (full)
  std::string colorPrimaries;        // "bt709", ...
  std::string colorTransfer;         // "bt709", ...
  // When the movie was made (its "creation_time", whole seconds, UTC); none
  // when the file does not say.
  std::optional<std::chrono::system_clock::time_point> creationTime;
};

// None if the file cannot be opened or has no video stream.
std::optional<MovieInfo> probeMovie(const std::filesystem::path& file);

// The first frame of the movie's video stream as an RGB picture, at its coded
// size (the track rotation is not applied); a null image on any failure.
QImage decodeFirstFrame(const std::filesystem::path& file);
// The same for the frame `number` places after the first.
QImage decodeFrame(const std::filesystem::path& file, std::int64_t number);

}  // namespace tempello::media
