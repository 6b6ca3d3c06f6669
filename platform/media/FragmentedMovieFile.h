#pragma once

#include "platform/media/DurableFiles.h"
#include "platform/media/FfmpegHandles.h"

#include <cstdint>
#include <memory>

namespace tempello::media {

class HevcEncoder;

// A QuickTime file written as fragments over an open file: an empty index
// first, then every flushed fragment with its own index and samples, synced to
// disk. A reader can play everything up to the last flush even when the
// writing process was killed before finish(). Failures throw MediaError.
class FragmentedMovieFile {
 public:
  // `rotationDegrees` turns the track clockwise as the viewer sees it (the
  // angle of the track transform a = cos, b = sin, c = -sin, d = cos).
  FragmentedMovieFile(UniqueFd file, const HevcEncoder& encoder, int rotationDegrees);
  ~FragmentedMovieFile();
  FragmentedMovieFile(const FragmentedMovieFile&) = delete;
  FragmentedMovieFile& operator=(const FragmentedMovieFile&) = delete;

  // Adds a packet with times in `timeBase`; it reaches the disk with the next fragment.
  void write(AVPacket& packet, AVRational timeBase);
  bool hasUnflushedSamples() const { return unflushed_ > 0; }
  // Writes the samples added since the last fragment and syncs the file.
  void flushFragment();
  // Frames that are on disk.
  std::int64_t framesOnDisk() const { return onDisk_; }
  // Flushes the last fragment, ends the file and syncs it.
  void finish();

 private:
  struct State;
  void checkOutput(int result, const char* what);

  UniqueFd file_;
  std::unique_ptr<State> state_;
  std::int64_t unflushed_ = 0;
  std::int64_t onDisk_ = 0;
};

}  // namespace tempello::media
