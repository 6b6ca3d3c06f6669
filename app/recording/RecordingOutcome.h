#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace tempello {

// How a recording ended, once its movie is finished and stored (or not).
struct RecordingOutcome {
  enum class Kind {
    stored,     // in the video library; `file` is the stored movie
    notStored,  // finished, but the library refused it; `file` is where the movie stays
    tooShort,   // fewer than 2 frames: nothing was kept
    failed,     // the movie could not be written; `message` says why
  };
  Kind kind = Kind::tooShort;
  std::int64_t frames = 0;
  std::filesystem::path file;
  std::string message;
};

}  // namespace tempello
