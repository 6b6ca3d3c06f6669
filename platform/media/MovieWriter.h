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
  // The angle θ of the track transform, in degrees: the file's track matrix is
  // a = cos θ, b = sin θ, c = -sin θ, d = cos θ. The picture's y axis points
  // down, so players turn the picture θ clockwise as the viewer sees it: the
  // recorder's -π/2 for landscape-left is -90 (a quarter turn counterclockwise),
  // +π/2 for landscape-right is 90. probeMovie() reads the same number back;
  // ffprobe prints the counterclockwise figure, "rotation of -90.00 degrees"
  // for 90. Multiples of 90.
  int rotationDegrees = 0;
  int framesPerSecond = 30;
  // The x265 speed preset: the slowest (best looking) that still encodes two
  // full-size frames a second on a two-core machine with other work running;
  // see bench/media/README.md.
  std::string encoderPreset = "superfast";
};

enum class WriterStatus { prepared, writing, completed, failed, cancelled };

// Writes one movie file. Appends are handed to an encoder thread through a
// bounded queue; while the queue is full the writer is not ready for more media
// data and appends are refused.
//
// The file is written so that an interrupted recording (the process killed, the
// power lost) keeps what was appended until a few seconds before: while
// recording it is a fragmented QuickTime file, a fragment reaching the disk at
// most two seconds after its first frame, next to a locked marker
// "<file>.writing" (see ProgressMarker.h). finishWriting() turns it into a
// plain QuickTime file with the index at the front and deletes the marker;
// recoverInterruptedMovies() (MovieRecovery.h) does the same for the files of
// writers that never finished.
class MovieWriter {
 public:
  // Nothing is created on disk until startWriting(). If `file` exists by then,
  // a suffix is added before the extension ("HV_x.MOV" -> "HV_x-2.MOV").
  MovieWriter(std::filesystem::path file, MovieSettings settings);
  // Cancels an unfinished movie: the encoder thread encodes the frames already
  // queued and is joined, and the file stays as an interrupted recording (its
  // marker left for recoverInterruptedMovies()).
  ~MovieWriter();
  MovieWriter(const MovieWriter&) = delete;
  MovieWriter& operator=(const MovieWriter&) = delete;

  // Creates the file and the encoder. False (status failed) with errorMessage()
  // set when the folder takes no new file or the encoder cannot open.
  bool startWriting();
  bool isReadyForMoreMediaData() const;
  // Queues the buffer as the frame shown at frameIndex / framesPerSecond seconds.
  // False if the writer is not writing or not ready: the frame is dropped.
  bool append(std::shared_ptr<const imaging::PixelBuffer> buffer, std::int64_t frameIndex);
  // Encodes what is queued, closes the file, and calls completion on the
  // encoder thread with the outcome; a write error while encoding makes it
  // report failure with the message. Without a started writer, completion is
  // called at once on the calling thread with a failure.
  void finishWriting(std::function<void(bool success, const std::string& error)> completion);
  // Frames appended so far that are on disk and would survive the process
  // being killed now.
  std::int64_t framesOnDisk() const;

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
