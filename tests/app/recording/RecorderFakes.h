/*
 * Replaces the movie sink and the status delegate a recorder talks to, so a test can check what
 * was asked of them without encoding a movie. Both write to an event log that the test owns and
 * must keep alive; given the same log, they show the calls to sink and delegate in one order. The
 * test sets the sink's flags to choose how appends end, and completes a finish itself by calling
 * the handler the sink has put aside.
 */
#pragma once

#include "app/recording/MovieSink.h"
#include "app/recording/RecordingStatusDelegate.h"

#include <optional>
#include <string>
#include <vector>

namespace tempello::testing {

// A movie sink that remembers what it was asked; finishing completes when the
// test says so.
class RecordingSink : public MovieSink {
 public:
  std::vector<std::string>* events;
  std::vector<std::int64_t> appendedIndexes;
  int setUps = 0;
  bool prepared = false;
  bool busy = false;                   // appends are to be tried again later
  bool notReady = false;               // appends are dropped
  bool failOnAppend = false;           // the movie cannot be written
  bool failed = false;                 // the movie stopped taking frames
  // Set this to report fewer frames than were appended, such as 3 of 5; unset, framesKept() counts
  // appendedIndexes.
  std::optional<std::int64_t> kept;    // frames on disk; unset: every appended one
  std::vector<OutcomeHandler> pendingFinishes;

  explicit RecordingSink(std::vector<std::string>* log) : events(log) {}

  void setUp(int width, int height) override {
    ++setUps;
    prepared = true;
    events->push_back("setUp " + std::to_string(width) + "x" + std::to_string(height));
  }
  bool hasPreparedMovie() const override { return prepared; }
  AppendResult append(std::int64_t index, const imaging::Image&, const imaging::RenderContext&) override {
    // The flags are tested in this order, so failure wins over busy, and both return without an
    // event. A dropped frame is logged but not counted: with notReady set, index 5 leaves "append
    // 5" in the log and appendedIndexes unchanged.
    if (failOnAppend) return AppendResult::failed;
    if (busy) return AppendResult::notYet;
    events->push_back("append " + std::to_string(index));
    if (notReady) return AppendResult::dropped;
    appendedIndexes.push_back(index);
    return AppendResult::appended;
  }
  std::string errorMessage() const override { return "disk full"; }
  bool writingFailed() const override { return failed; }
  std::int64_t framesKept() const override {
    return kept.value_or(static_cast<std::int64_t>(appendedIndexes.size()));
  }
  void finishAndStore(std::int64_t frames, OutcomeHandler handler, ProgressHandler progress) override {
    // The movie counts as gone at once, although its outcome comes only when the test calls the
    // handler.
    prepared = false;
    events->push_back("finish " + std::to_string(frames));
    pendingFinishes.push_back(std::move(handler));
    // Pushed together with the outcome handler, so the same position in both lists belongs to one
    // finish.
    pendingProgress.push_back(std::move(progress));
  }
  std::vector<ProgressHandler> pendingProgress;
  void abandon() override {
    prepared = false;
    events->push_back("abandon");
  }
  void setCurrentOrientation(DeviceOrientation orientation) override {
    events->push_back("orientation " + std::to_string(static_cast<int>(orientation)));
  }
  void setFrameInterval(std::chrono::duration<double> interval) override { frameInterval = interval; }
  std::chrono::duration<double> frameInterval{0};
};

// A camera controller that writes down what the recorder told it.
class RecordingDelegate : public RecordingStatusDelegate {
 public:
  std::vector<std::string>* events;
  std::vector<RecordingOutcome> outcomes;

  explicit RecordingDelegate(std::vector<std::string>* log) : events(log) {}

  void recordingDidStart() override { events->push_back("didStart"); }
  void recordingDidStop() override { events->push_back("didStop"); }
  void recordingProgress(std::int64_t count, std::int64_t total) override {
    events->push_back("progress " + std::to_string(count) + "/" + std::to_string(total));
  }
  void setSlowShutterActive(bool active) override { events->push_back(active ? "stack on" : "stack off"); }
  void recordingDidFinish(const RecordingOutcome& outcome) override { outcomes.push_back(outcome); }
};

}  // namespace tempello::testing
