#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <deque>
#include <functional>

namespace tempello {

// A chain of timed phases played one after the other on the main thread. Each phase runs
// `begin` when it becomes current (so it can read where the previous one left things), then
// `frame` with its progress from 0 to 1, and finally `end` right after `frame(1)`.
//
// A frame timer plays the chain in real time; tick() and finish() play it without one, so
// tests never wait on a clock. Whatever the route, every phase's `end` runs exactly once,
// unless stop() drops the phase. An `end` may start a new chain: what remained of the old one
// is finished first, as start() always does.
class PhasedAnimation {
 public:
  struct Phase {
    double seconds = 0;
    std::function<void()> begin;
    std::function<void(double progress)> frame;
    std::function<void()> end;
  };

  PhasedAnimation();
  PhasedAnimation(const PhasedAnimation&) = delete;
  PhasedAnimation& operator=(const PhasedAnimation&) = delete;

  // Finishes the running chain, then plays `phases`.
  void start(std::deque<Phase> phases);
  // Advances the chain by `seconds`; the time left over when a phase ends goes to the next.
  void tick(double seconds);
  // Plays every remaining phase to its end at once, in order, and so any chain those ends start.
  void finish();
  // Drops the remaining phases where they stand: no further frame, no `end`.
  void stop();

  bool isRunning() const { return !phases_.empty(); }

 private:
  void beginCurrent();
  // Takes the current phase off the chain and runs its last frame and its end.
  void endCurrent();
  void onFrameTimer();

  std::deque<Phase> phases_;
  int chain_ = 0;  // counts start() and stop(), so tick() sees an `end` replace the chain
  bool currentBegun_ = false;
  double elapsed_ = 0;  // in the current phase
  QTimer frameTimer_;
  QElapsedTimer sinceFrame_;
};

// Smooth start and stop over progress 0 to 1.
double easeInOut(double progress);

}  // namespace tempello
