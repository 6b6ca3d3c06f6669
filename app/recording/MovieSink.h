#pragma once

#include "platform/base/DeviceOrientation.h"
#include "app/recording/RecordingOutcome.h"
#include "platform/imaging/Image.h"
#include "platform/imaging/RenderContext.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace tempello {

// Where the recorder's frames go: one movie at a time, finished and stored in
// the background when a recording ends.
class MovieSink {
 public:
  using OutcomeHandler = std::function<void(RecordingOutcome)>;
  using ProgressHandler = std::function<void(FinishingProgress)>;
  // notYet: the previous frame is still on its way and nothing was taken;
  // offer the frame again a moment later.
  enum class AppendResult { appended, notYet, dropped, failed };

  virtual ~MovieSink() = default;

  // Prepares a new movie of the given size; the previous one, if unfinished, is dropped.
  virtual void setUp(int width, int height) = 0;
  virtual bool hasPreparedMovie() const = 0;
  // Frame `index` of the movie, shown at index / 30 s: the image rendered at
  // its own size. Index 0 starts the movie. Returns at once: the rendering and
  // the encoder's conversion run on the sink's own threads, so the caller's
  // thread never waits for a full-size picture. A frame the movie cannot take
  // is dropped; `failed` means it cannot be written at all (errorMessage()
  // says why).
  virtual AppendResult append(std::int64_t index, const imaging::Image& image,
                              const imaging::RenderContext& context) = 0;
  virtual std::string errorMessage() const = 0;
  // Whether the current movie has stopped taking frames (a full disk, a
  // failing disk): errorMessage() says why.
  virtual bool writingFailed() const = 0;
  // Frames of the current movie on disk that would survive a crash now: a
  // count that never says more than is kept.
  virtual std::int64_t framesKept() const = 0;
  // Hands the current movie over to be finished and stored in the background,
  // leaving no movie prepared. The handler gets the outcome on a worker thread;
  // its `dropped` counts the frames lost on their way to the encoder after
  // append() had taken them. `progress`, when given, hears about every half
  // second while frames are still encoded, on the same worker thread.
  virtual void finishAndStore(std::int64_t frames, OutcomeHandler handler, ProgressHandler progress = {}) = 0;
  // Drops the current movie without keeping anything of it.
  virtual void abandon() = 0;
  virtual void setCurrentOrientation(DeviceOrientation orientation) = 0;
  // The time between the recording's frames: a prepared movie that has not
  // started yet is made again with an encoder that keeps up with it.
  virtual void setFrameInterval(std::chrono::duration<double> interval) = 0;
};

}  // namespace tempello
