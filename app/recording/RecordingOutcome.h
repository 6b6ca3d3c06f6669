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
  // Frames taken more than a tick (0.1 s) after they were due, as on a
  // machine too busy to keep time, and the latest of them, in seconds.
  std::int64_t lateFrames = 0;
  double mostLateSeconds = 0;
  // Long exposures that stacked fewer than half the camera frames their
  // window should hold: the exposure's number (from 1) and what it stacked.
  struct ThinExposure {
    std::int64_t exposure = 0;
    int framesStacked = 0;
    bool operator==(const ThinExposure&) const = default;
  };
  std::vector<ThinExposure> thinExposures;
};

// Where a movie being finished has got to.
struct FinishingProgress {
  std::int64_t framesKept = 0;   // on disk: in the movie or its journal
  std::int64_t framesLeft = 0;   // still to encode
  double secondsLeft = 0;        // about; 0 until the encoder's pace is known
};

// What the outcome's timing notes say, one sentence each ("3 frames were
// taken up to 1.4 s late.", "Exposures 4 and 5 stacked 1 and 3 camera frames:
// the machine could not keep up."); empty when every frame was on time and
// every exposure full.
std::string timingNotes(const RecordingOutcome& outcome);

}  // namespace tempello
