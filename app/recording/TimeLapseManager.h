#pragma once

#include "app/recording/FrameHandOver.h"
#include "app/recording/MovieSink.h"
#include "platform/media/EncoderQuality.h"

#include <QDateTime>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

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
// copied when the user keeps backups). Each movie's encoder is opened when the
// movie is prepared, before its first frame is due, at the best quality that
// keeps up with the recording's pace unless a quality is chosen. A movie stays
// marked as unfinished until the library holds it, so a stop at any instant
// leaves it to the next start's recovery. Used from the main thread.
class TimeLapseManager final : public MovieSink {
 public:
  using Clock = std::function<QDateTime()>;

  TimeLapseManager(photos::PhotoLibrary& library, UserDefaults& defaults, std::filesystem::path documents,
                   Clock clock = &QDateTime::currentDateTime);
  ~TimeLapseManager() override;

  // The movie is named after the current second.
  void setUp(int width, int height) override;
  bool hasPreparedMovie() const override { return writer_ != nullptr; }
  AppendResult append(std::int64_t index, const imaging::Image& image,
                      const imaging::RenderContext& context) override;
  // Waits until the frame on its way to the encoder, if any, is with it.
  void finishHandOver() {
    if (handOver_ != nullptr) handOver_->wait();
  }
  std::string errorMessage() const override;
  bool writingFailed() const override;
  std::int64_t framesKept() const override { return framesOnDisk(); }
  void finishAndStore(std::int64_t frames, OutcomeHandler handler, ProgressHandler progress = {}) override;
  // The started file of a dropped movie is removed.
  void abandon() override;
  void setCurrentOrientation(DeviceOrientation orientation) override { currentOrientation_ = orientation; }
  void setFrameInterval(std::chrono::duration<double> interval) override;
  // A quality for every movie instead of the one chosen from the pace.
  void setQuality(std::optional<media::EncoderQuality> quality) { qualityChoice_ = quality; }
  // The quality the next movie is encoded at.
  media::EncoderQuality quality() const;

  DeviceOrientation currentOrientation() const { return currentOrientation_; }
  // Frames of the current movie that are on disk and would survive a crash now.
  std::int64_t framesOnDisk() const;
  const std::filesystem::path& outputMovieURL() const { return outputMovieURL_; }

 private:
  photos::PhotoLibrary& library_;
  UserDefaults& defaults_;
  std::filesystem::path documents_;
  Clock clock_;
  std::shared_ptr<media::MovieWriter> writer_;
  std::filesystem::path outputMovieURL_;
  std::optional<media::EncoderQuality> qualityChoice_;
  std::chrono::duration<double> frameInterval_{0.5};
  DeviceOrientation currentOrientation_ = DeviceOrientation::portrait;
  // The current movie's; shared with its finishing.
  std::shared_ptr<FrameHandOver> handOver_;
};

}  // namespace tempello
