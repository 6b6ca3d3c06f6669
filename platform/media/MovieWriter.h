#pragma once

#include "platform/imaging/PixelBuffer.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace tempello::media {

// What goes into the movie: HEVC in a QuickTime file, at a fixed frame rate.
struct MovieSettings {
  int width = 3024;   // the encoded picture; appended buffers of another size are scaled
  int height = 4032;
  // Rotation of the track as players apply it, in degrees counterclockwise as
  // seen by the viewer: 0, 90, -90 or 180.
  int rotationDegrees = 0;
  int framesPerSecond = 30;
};

enum class WriterStatus { prepared, writing, completed, failed, cancelled };

// Writes one movie file. Appends are handed to an encoder thread through a
// bounded queue; while the queue is full the writer is not ready for more media
// data and appends are refused.
//
// The file is written so that an interrupted recording (the process killed, the
// power lost) keeps what was appended until a few seconds before.
class MovieWriter {
 public:
  // Nothing is created on disk until startWriting(). If `file` exists by then,
  // a suffix is added before the extension ("HV_x.MOV" -> "HV_x-2.MOV").
  MovieWriter(std::filesystem::path file, MovieSettings settings);
  ~MovieWriter();  // cancels an unfinished movie (the file stays)
  MovieWriter(const MovieWriter&) = delete;
  MovieWriter& operator=(const MovieWriter&) = delete;

  // Creates the file and the encoder. False (status failed) with errorMessage() set.
  bool startWriting();
  bool isReadyForMoreMediaData() const;
  // Queues the buffer as the frame shown at frameIndex / framesPerSecond seconds.
  // False if the writer is not writing or not ready: the frame is dropped.
  bool append(std::shared_ptr<const imaging::PixelBuffer> buffer, std::int64_t frameIndex);
  // Encodes what is queued, closes the file, and calls completion on the
  // encoder thread with the outcome.
  void finishWriting(std::function<void(bool success, const std::string& error)> completion);

  WriterStatus status() const;
  std::string errorMessage() const;
  // The file actually written (with its suffix, once startWriting() chose it).
  std::filesystem::path outputFile() const;
  const MovieSettings& settings() const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tempello::media
