#pragma once

#include "app/recording/RecordingOutcome.h"

#include <cstdint>

namespace tempello {

// What the recorder tells the camera controller. All calls arrive on the main thread.
class RecordingStatusDelegate {
 public:
  virtual ~RecordingStatusDelegate() = default;
  // At start, before the first frame or exposure window.
  virtual void recordingDidStart() = 0;
  // First step of stopping.
  virtual void recordingDidStop() = 0;
  // Whenever more of the recording's frames are on disk: `count` frames that a
  // crash would not lose, of the planned `total`.
  virtual void recordingProgress(std::int64_t count, std::int64_t total) = 0;
  // Opening (true) and closing (false) a long-exposure stacking window.
  virtual void setSlowShutterActive(bool active) = 0;
  // About every half second while the stopped recording's movie is still
  // being encoded.
  virtual void finishingProgress(const FinishingProgress& progress) { (void)progress; }
  // When the stopped recording's movie has been finished and stored, or not.
  virtual void recordingDidFinish(const RecordingOutcome& outcome) { (void)outcome; }
};

}  // namespace tempello
