#pragma once

#include "platform/imaging/PixelBuffer.h"
#include "platform/media/EncoderQuality.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tempello::media {

// The memory the writer's converted pictures take unless told otherwise:
// 64 MiB (3 pictures of 3024 x 4032, 5 of 2016 x 3840), or a quarter of the
// machine's memory when that is less. A backlog beyond it waits on disk in
// the frame journal and is read back for the encoder (a few tens of
// milliseconds a frame beside the encoder's second), so the budget bounds
// memory, not the frames a capture may queue.
inline std::size_t defaultQueueBudget() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGE_SIZE);
  const std::size_t quarter = pages > 0 && pageSize > 0 ? static_cast<std::size_t>(pages) * pageSize / 4 : 0;
  const std::size_t budget = std::size_t{64} << 20;
  return quarter > 0 ? std::min(quarter, budget) : budget;
}

// What goes into the movie: HEVC in a QuickTime file, at a fixed frame rate.
struct MovieSettings {
  // The encoded picture. Appended buffers of another size are cropped to its
  // aspect around their centre (never stretched) and scaled.
  int width = 3024;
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
  // defaultQuality() picks the level that keeps up with a capture's pace.
  EncoderQuality quality = EncoderQuality::balanced;
  // The x265 preset and rate instead of the quality's, for measurements.
  std::optional<EncoderTuning> tuning;
  // When the capture started: the movie's creation time (probeMovie() reads
  // it back), so that a recovered movie is dated by its capture. Unset: the
  // time of startWriting().
  std::optional<std::chrono::system_clock::time_point> creationTime;
  // The memory the converted pictures may take, at least three pictures:
  // defaultQueueBudget().
  std::size_t queueBudgetBytes = defaultQueueBudget();
};

// How many converted pictures the writer holds in memory at most for these
// settings.
std::size_t queueCapacity(const MovieSettings& settings);

enum class WriterStatus { prepared, writing, completed, failed, cancelled };

// Writes one movie file.
//
// Appending: append() converts the buffer to the encoder's 4:2:0 picture on
// the calling thread (one thread appends) and queues the picture for the
// encoder thread. Taking a frame never waits for the encoder: the pictures in
// memory are limited by MovieSettings::queueBudgetBytes and reused from frame
// to frame, and when all are taken the newest queued frame that the frame
// journal has copied out gives up its picture and waits on disk; the encoder
// reads it back from the journal when it comes to it. So the backlog is
// limited only by the disk (append() waits only when the journal itself has
// not copied out any queued picture yet).
//
// Crash safety: while recording the file is a fragmented QuickTime file next
// to a locked marker "<file>.writing" (see ProgressMarker.h). The file is
// dated and synced to disk before the first frame, and every frame becomes a
// fragment of its own, written and synced as soon as the encoder has encoded
// it; the encoder holds no frame back for the next. Every appended frame the
// encoder has not reached yet is kept in a journal "<file>.frames"
// (FrameJournal.h), compressed losslessly and synced by a thread of its own,
// which frees each frame's disk space once its fragment is on disk.
// framesOnDisk() counts the frames that would survive a kill now, so a count
// shown from it never runs ahead of what is kept. A journal write error (a
// full disk) fails the writer at once: status() says so, and the frames
// counted by framesOnDisk() stay recoverable.
// recoverInterruptedMovies() (MovieRecovery.h) makes such a file a plain
// movie with the journaled frames after its own at the next start.
//
// Finishing turns the file into a plain QuickTime file with the index at the
// front and then deletes the journal. The marker stays, locked, until the caller has stored the movie and
// says so with markStored(); a writer destroyed before that leaves the marker
// (unlocked) so that the next start's recovery stores the finished movie.
//
// Errors are values: startWriting() and append() return false, the
// completion gets the message, errorMessage() keeps it. A write error (a full
// disk, a failing disk) fails the writer with a message that says so; the
// frames already on disk stay recoverable.
class MovieWriter {
 public:
  // Nothing is created on disk until startWriting(). If `file` exists by then,
  // a suffix is added before the extension ("HV_x.MOV" -> "HV_x-2.MOV").
  MovieWriter(std::filesystem::path file, MovieSettings settings);
  // Without a finish: the encoder thread is joined after the frame it is
  // encoding, and the file and the journal with the frames not encoded stay
  // as an interrupted recording (its marker left for
  // recoverInterruptedMovies()).
  ~MovieWriter();
  MovieWriter(const MovieWriter&) = delete;
  MovieWriter& operator=(const MovieWriter&) = delete;

  // Starts opening the encoder on another thread, so that the first frame
  // does not wait for it (x265 takes a noticeable time, and its memory, to
  // open at full size). Creates nothing on disk. Optional; once is enough.
  void prepare();
  // Creates the file and its marker and writes the movie's header to disk;
  // opens the encoder unless prepare() did (waiting for prepare()'s opening
  // to end). False (status failed) with errorMessage() set when the folder
  // takes no new file or the encoder cannot open.
  bool startWriting();
  bool isReadyForMoreMediaData() const;
  // Converts and queues the buffer as the frame shown at frameIndex /
  // framesPerSecond seconds. False (the frame is dropped) if the writer is not
  // writing, the frame cannot be converted, or the index is not after the last.
  // The buffer is not kept: the caller may reuse it once append() returns.
  bool append(const std::shared_ptr<const imaging::PixelBuffer>& buffer, std::int64_t frameIndex);
  // Encodes what is queued, closes the file, and calls completion on the
  // encoder thread with the outcome; a write error while encoding makes it
  // report failure with the message. Without a started writer, completion is
  // called at once on the calling thread with a failure.
  void finishWriting(std::function<void(bool success, const std::string& error)> completion);
  // The finished movie has been stored (moved or copied away): deletes its
  // marker. Does nothing unless finishing completed.
  void markStored();

  // Frames appended so far that are on disk (in the movie or the journal) and
  // would survive the process being killed now; after a failure, the frames
  // the next start's recovery stores.
  std::int64_t framesOnDisk() const;
  // Frames the encoder has encoded (on disk unless writing them failed).
  std::int64_t framesEncoded() const;
  // Frames append() has taken.
  std::int64_t framesAppended() const;
  // About how long the encoder takes for a frame lately, in seconds; 0 before
  // the first.
  double secondsPerFrame() const;
  // Bytes the frame journal has written so far.
  std::int64_t journalBytes() const;
  // The longest an appended frame has waited until it was on disk in the
  // journal.
  std::chrono::steady_clock::duration longestJournalWait() const;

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
