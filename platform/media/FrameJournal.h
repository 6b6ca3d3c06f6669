#pragma once

#include "platform/base/Files.h"
#include "platform/media/EncoderQuality.h"
#include "platform/media/FfmpegHandles.h"
#include "platform/media/JournalCodec.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tempello::media {

// The pictures of a movie being written, kept on disk beside it
// ("<movie>.frames") until the encoder has written them into the movie, so
// that a kill loses no frame that waits for the encoder, and so that a
// backlog larger than the writer's memory waits on disk.
//
// File layout, little-endian, every part starting at a multiple of 4096 bytes
// (so that a frame's disk space can be freed in whole blocks):
//   header  (one block) "TMPLJRNL", version (u32, 2; version 1 journals hold
//           only raw pictures and are read too), width, height, frame rate
//           (u32 each), rotation, CRF (i32 each), creation time (i64,
//           milliseconds since 1970 UTC), x265 preset (32 bytes, NUL-padded),
//           FNV-1a 64 of the bytes before it (u64)
//   records, one per frame, in index order:
//     record header (one block) "FRAM", encoding (u32: 0 the picture's Y, U
//           and V planes row after row without padding; 1 the same
//           compressed by JournalCodec), index (i64), stored bytes (u64),
//           FNV-1a 64 of the stored bytes (u64), FNV-1a 64 of the 32 bytes
//           before it (u64)
//     the stored bytes, padded to a whole block (the last record's padding
//           may be missing from the file)
// A frame the movie holds has its stored bytes' blocks freed (read back as
// zeros); its record header stays, so readers step over it.
//
// Errors: MediaError (this folder's policy, MediaError.h).

struct JournalHeader {
  int width = 0;
  int height = 0;
  int framesPerSecond = 0;
  int rotationDegrees = 0;
  EncoderTuning tuning;
  std::chrono::system_clock::time_point creationTime;
};

// "<movie>.frames"
std::filesystem::path journalFileOf(const std::filesystem::path& movie);

// Writes the journal on a thread of its own: add() only queues the picture;
// the thread compresses it, writes it and syncs the file, several pictures at
// a time when they come faster than the disk takes them. A picture whose frame
// the movie already holds when the thread reaches it is not written at all.
// A write that fails (a full disk) stops the journal: failure() says why from
// then on, and the frames synced before stay readable.
class FrameJournal {
 public:
  // Creates the file exclusively (never through a symbolic link), writes the
  // header and syncs it.
  FrameJournal(std::filesystem::path file, const JournalHeader& header);
  // Writes what is queued and stops the thread; the file stays.
  ~FrameJournal();
  FrameJournal(const FrameJournal&) = delete;
  FrameJournal& operator=(const FrameJournal&) = delete;

  // Queues a 4:2:0 picture of the header's size, which must stay as it is
  // until waitUntilCopied(index) returns or copied(index) says so. Indices increase.
  void add(const AVFrame& picture, std::int64_t index);
  // Whether the picture of `index` (added before) has been copied out.
  bool copied(std::int64_t index) const;
  // Waits until the picture of `index` (added before) has been copied out;
  // throws the journal's failure instead if it failed first.
  void waitUntilCopied(std::int64_t index);
  // Reads the picture of `index` (added, not released) back into `picture`,
  // waiting until it is in the file; throws MediaError when the journal
  // failed before or the bytes read back are not the ones written. One thread
  // at a time.
  void load(std::int64_t index, AVFrame& picture);
  // The movie holds the frames through `index` now: frees their pictures'
  // disk space (at once, or once the thread has written them).
  void release(std::int64_t index);
  // How many of the frames added are synced to disk here (or were in the
  // movie before the thread reached them), in the order added.
  std::int64_t durableCount() const;
  // Why the journal stopped; empty while it works.
  std::string failure() const;
  // Bytes written to the file so far, headers included.
  std::int64_t bytesWritten() const;
  // The longest a frame has waited from add() until it was synced.
  std::chrono::steady_clock::duration longestWait() const;
  // Writes and syncs what is queued, then stops the thread; the file stays.
  void finish();
  // Stops the thread and deletes the file.
  void remove();

  const std::filesystem::path& file() const { return file_; }

 private:
  struct Pending {
    const AVFrame* picture;
    std::int64_t index;
    std::chrono::steady_clock::time_point added;
  };
  struct Written {
    std::int64_t index;
    std::int64_t storedOffset;
    std::int64_t storedBytes;  // without the padding
    std::uint64_t checksum;
  };
  void run();
  // False when the frame was skipped: the movie holds it already.
  bool write(const Pending& pending);
  void freeReleased();
  void copiedOut(std::int64_t index);

  const std::filesystem::path file_;
  files::UniqueFd fd_;
  std::int64_t end_ = 0;                   // the thread's
  std::unique_ptr<JournalCodec> writing_;  // the thread's
  std::unique_ptr<JournalCodec> reading_;  // load()'s
  std::vector<std::uint8_t> readBack_;     // load()'s

  mutable std::mutex mutex_;  // guards the members below
  std::condition_variable changed_;
  std::deque<Pending> pending_;
  std::deque<Written> written_;  // not yet released
  std::int64_t copiedThrough_ = -1;
  std::int64_t storedThrough_ = -1;
  std::int64_t releaseThrough_ = -1;
  std::int64_t durableCount_ = 0;
  std::int64_t bytesWritten_ = 0;
  std::chrono::steady_clock::duration longestWait_{};
  std::string failure_;
  bool stopping_ = false;
  std::thread thread_;
};

// One frame found in a journal.
struct JournaledFrame {
  std::int64_t index = 0;
  std::int64_t offset = 0;  // of the stored bytes
  std::uint64_t bytes = 0;  // stored
  std::uint64_t checksum = 0;
  bool compressed = false;
};

// Reads a journal left by an interrupted writer.
class FrameJournalReader {
 public:
  // Reads the header and finds the frames after `afterIndex`: complete
  // records with a matching checksum, in index order, up to the first damage
  // (a cut-off or corrupt record ends the list). Throws MediaError when the
  // file or its header cannot be read.
  FrameJournalReader(const std::filesystem::path& file, std::int64_t afterIndex);

  const JournalHeader& header() const { return header_; }
  const std::vector<JournaledFrame>& frames() const { return frames_; }
  // Reads a frame into a picture of the header's size (allocatePicture()).
  void load(const JournaledFrame& frame, AVFrame& picture) const;

 private:
  bool readStored(const JournaledFrame& frame, std::vector<std::uint8_t>& bytes) const;

  std::filesystem::path file_;
  files::UniqueFd fd_;
  JournalHeader header_;
  std::vector<JournaledFrame> frames_;
  mutable JournalCodec codec_;
};

}  // namespace tempello::media
