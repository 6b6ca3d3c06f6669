#include "app/kit/PhasedAnimation.h"

#include <QEasingCurve>

namespace tempello {

PhasedAnimation::PhasedAnimation() {
  frameTimer_.setInterval(16);
  QObject::connect(&frameTimer_, &QTimer::timeout, [this] { onFrameTimer(); });
}

void PhasedAnimation::start(std::deque<Phase> phases) {
  finish();
  ++chain_;
  phases_ = std::move(phases);
  currentBegun_ = false;
  elapsed_ = 0;
  if (phases_.empty()) return;
  beginCurrent();
  sinceFrame_.start();
  frameTimer_.start();
}

void PhasedAnimation::tick(double seconds) {
  double left = seconds;
  while (!phases_.empty()) {
    beginCurrent();
    Phase& phase = phases_.front();
    if (elapsed_ + left < phase.seconds) {
      elapsed_ += left;
      if (phase.frame) phase.frame(elapsed_ / phase.seconds);
      return;
    }
    left -= phase.seconds - elapsed_;
    // The end may start another chain, which replaces this one: play no further.
    const int chain = chain_;
    endCurrent();
    if (chain_ != chain) return;
  }
}

void PhasedAnimation::finish() {
  // An `end` that starts a new chain finishes what remained of this one from inside start();
  // the new chain is then played to its end here too.
  while (!phases_.empty()) {
    beginCurrent();
    endCurrent();
  }
}

void PhasedAnimation::stop() {
  ++chain_;
  phases_.clear();
  currentBegun_ = false;
  frameTimer_.stop();
}

void PhasedAnimation::beginCurrent() {
  if (currentBegun_ || phases_.empty()) return;
  currentBegun_ = true;
  elapsed_ = 0;
  if (phases_.front().begin) phases_.front().begin();
}

void PhasedAnimation::endCurrent() {
  Phase phase = std::move(phases_.front());
  phases_.pop_front();
  currentBegun_ = false;
  elapsed_ = 0;
  if (phases_.empty()) frameTimer_.stop();
  if (phase.frame) phase.frame(1.0);
  if (phase.end) phase.end();
}

void PhasedAnimation::onFrameTimer() {
  const double seconds = sinceFrame_.restart() / 1000.0;
  tick(seconds);
}

double easeInOut(double progress) {
  static const QEasingCurve curve(QEasingCurve::InOutQuad);
  return curve.valueForProgress(progress);
}

}  // namespace tempello
