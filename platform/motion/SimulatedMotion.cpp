#include "platform/motion/SimulatedMotion.h"

#include <cmath>
#include <numbers>

namespace tempello::motion {

namespace {

// The level angle of a level device held that way (atan2(x, y) + π).
double levelDegrees(DeviceOrientation held) {
  switch (held) {
    case DeviceOrientation::landscapeLeft: return 90;
    case DeviceOrientation::portraitUpsideDown: return 180;
    case DeviceOrientation::landscapeRight: return 270;
    default: return 0;
  }
}

}  // namespace

SimulatedMotion::SimulatedMotion(QObject* parent) : MotionSource(parent) { receive(gravity()); }

void SimulatedMotion::start() {
  MotionSource::start();
  receive(gravity());
}

bool SimulatedMotion::handleKey(int key, Qt::KeyboardModifiers modifiers) {
  const bool control = modifiers.testFlag(Qt::ControlModifier);
  if (control) {
    switch (key) {
      case Qt::Key_Up: turnTo(DeviceOrientation::portrait); return true;
      case Qt::Key_Down: turnTo(DeviceOrientation::portraitUpsideDown); return true;
      case Qt::Key_Left: turnTo(DeviceOrientation::landscapeLeft); return true;
      case Qt::Key_Right: turnTo(DeviceOrientation::landscapeRight); return true;
      case Qt::Key_PageUp: turnTo(DeviceOrientation::faceUp); return true;
      case Qt::Key_PageDown: turnTo(DeviceOrientation::faceDown); return true;
      default: return false;
    }
  }
  if (key == Qt::Key_BracketLeft) {
    tilt(1);
    return true;
  }
  if (key == Qt::Key_BracketRight) {
    tilt(-1);
    return true;
  }
  return false;
}

Gravity SimulatedMotion::gravity() const {
  if (held_ == DeviceOrientation::faceUp) return {0, 0, -1};
  if (held_ == DeviceOrientation::faceDown) return {0, 0, 1};
  // With the level angle φ, gravity is (-sin φ, -cos φ, 0); 0 − sin φ keeps
  // a level portrait's x at +0, so that its level angle is 2π as a sensor's is.
  const double angle = (levelDegrees(held_) + tiltDegrees_) * std::numbers::pi / 180;
  return {0.0 - std::sin(angle), -std::cos(angle), 0};
}

void SimulatedMotion::turnTo(DeviceOrientation held) {
  held_ = held;
  tiltDegrees_ = 0;
  receive(gravity());
}

void SimulatedMotion::tilt(double degrees) {
  tiltDegrees_ += degrees;
  receive(gravity());
}

}  // namespace tempello::motion
