#pragma once

#include "platform/base/Files.h"
#include "platform/media/FfmpegHandles.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace tempello::media {

class HevcEncoder;

// A QuickTime file written as fragments over an open file: an empty index
// first, then every frame as a fragment of its own (index and sample), synced
// to disk before writeFragment() returns. A reader can play every fragment
// written even when the writing process was killed before finish(). Failures
// throw MediaError; a failed write or sync says what happened ("the disk is
// full") and leaves the fragments before it readable.
class FragmentedMovieFile {
 public:
  // `rotationDegrees` turns the track clockwise as the viewer sees it (the
  // angle of the track transform a = cos, b = sin, c = -sin, d = cos).
  // `creationTime` becomes the movie's creation time (its "creation_time"
  // metadata, the QuickTime header's date).
  FragmentedMovieFile(files::UniqueFd file, const HevcEncoder& encoder, int rotationDegrees,
                      std::chrono::system_clock::time_point creationTime);
  ~FragmentedMovieFile();
  FragmentedMovieFile(const FragmentedMovieFile&) = delete;
  FragmentedMovieFile& operator=(const FragmentedMovieFile&) = delete;

  // Writes a packet with times in `timeBase` as a fragment and syncs the file.
  void writeFragment(AVPacket& packet, AVRational timeBase);
  // Frames that are on disk.
  std::int64_t framesOnDisk() const { return onDisk_; }
  // Ends the file and syncs it.
  void finish();

 private:
  struct State;
  void flushToDisk(const char* what);
  void checkOutput(int result, const char* what);

  files::UniqueFd file_;
  std::unique_ptr<State> state_;
  std::int64_t onDisk_ = 0;
};

}  // namespace tempello::media
