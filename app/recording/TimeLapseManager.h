#pragma once

#include "app/recording/MovieSink.h"
#include "platform/imaging/PixelBufferPool.h"

#include <QDateTime>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

namespace tempello {

class UserDefaults;
namespace media {
class MovieWriter;
}
namespace photos {
class PhotoLibrary;
}

// "HV_dd_MM_yyyy_HH_mm_ss.MOV" for the given local time.
std::string movieFileName(const QDateTime& localTime);
// Rotation of the movie's track for a device orientation, in degrees.
int trackRotationDegrees(DeviceOrientation orientation);

// Turns the recorder's frames into one HEVC movie file at a time in the
// documents folder and stores finished movies in the video library (moved, or
// copied when the user keeps backups). Used from the main thread.
class TimeLapseManager final : public MovieSink {
 public:
  using Clock = std::function<QDateTime()>;

  TimeLapseManager(photos::PhotoLibrary& library, UserDefaults& defaults, std::filesystem::path documents,
                   Clock clock = &QDateTime::currentDateTime);
  ~TimeLapseManager() override;

  // The movie is named after the current second.
  void setUp(int width, int height) override;
  bool hasPreparedMovie() const override { return writer_ != nullptr; }
  imaging::PixelBufferPtr makePixelBuffer(const imaging::Image& image,
                                          const imaging::RenderContext& context) override;
  AppendResult append(std::int64_t index, imaging::PixelBufferPtr buffer) override;
  std::string errorMessage() const override;
  void finishAndStore(std::int64_t frames, OutcomeHandler handler) override;
  // The started file of a dropped movie is removed.
  void abandon() override;
  void setCurrentOrientation(DeviceOrientation orientation) override { currentOrientation_ = orientation; }

  DeviceOrientation currentOrientation() const { return currentOrientation_; }
  const std::filesystem::path& outputMovieURL() const { return outputMovieURL_; }
  // Size of the last pixel buffer made.
  std::int64_t width() const { return width_; }
  std::int64_t height() const { return height_; }

 private:
  photos::PhotoLibrary& library_;
  UserDefaults& defaults_;
  std::filesystem::path documents_;
  Clock clock_;
  std::shared_ptr<media::MovieWriter> writer_;
  std::filesystem::path outputMovieURL_;
  DeviceOrientation currentOrientation_ = DeviceOrientation::portrait;
  std::int64_t width_ = 0;
  std::int64_t height_ = 0;
  // Frames on their way to the encoder: its queue of two, the one it encodes
  // and the one being handed over.
  imaging::PixelBufferPool frameBuffers_{4};
};

}  // namespace tempello
