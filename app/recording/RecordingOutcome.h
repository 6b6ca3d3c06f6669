#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tempello {

// How a recording ended, once its movie is finished and stored (or not).
struct RecordingOutcome {
  enum class Kind {
    stored,     // in the video library; `file` is the stored movie
    notStored,  // kept, but not in the library yet; `file` is where the movie stays
    tooShort,   // fewer than 2 frames: nothing was kept
    failed,     // nothing could be kept; `message` says why
  };
  Kind kind = Kind::tooShort;
  std::int64_t frames = 0;  // frames in the kept movie (for tooShort: frames taken)
  std::filesystem::path file;
  std::string message;
  // Frames the recording took that never reached the movie: the writer was not
  // ready for them. The movie keeps their time as a gap.
  std::int64_t dropped = 0;
  // For long exposures: the camera frames stacked in each frame handed to the
  // movie, in order.
  std::vector<int> framesStacked;
  // Why writing ended before the recording did (a full disk, a write error);
  // empty when it did not. The frames written before it are what `kind` says.
  std::string writeFailure;
};

}  // namespace tempello
