#include "platform/motion/OrientationFromGravity.h"

#include <array>
#include <cmath>
#include <numbers>
#include <optional>

namespace tempello::motion {

namespace {

constexpr double kEnterFaceDegrees = 65;
constexpr double kLeaveFaceDegrees = 55;
constexpr double kKeepUprightDegrees = 60;
constexpr double kWeakestReading = 0.3;  // g

// The upright orientations by the level angle at their centre: 0°, 90°, 180°, 270°.
constexpr std::array kUpright{DeviceOrientation::portrait, DeviceOrientation::landscapeLeft,
                              DeviceOrientation::portraitUpsideDown, DeviceOrientation::landscapeRight};

std::optional<double> centreDegrees(DeviceOrientation orientation) {
  for (std::size_t quarter = 0; quarter < kUpright.size(); ++quarter) {
    if (kUpright[quarter] == orientation) return 90.0 * static_cast<double>(quarter);
  }
  return std::nullopt;
}

double degreesApart(double a, double b) {
  const double apart = std::fmod(std::abs(a - b), 360.0);
  return std::min(apart, 360 - apart);
}

bool isFace(DeviceOrientation orientation) {
  return orientation == DeviceOrientation::faceUp || orientation == DeviceOrientation::faceDown;
}

}  // namespace

double levelAngle(const Gravity& gravity) { return std::atan2(gravity.x, gravity.y) + std::numbers::pi; }

DeviceOrientation orientationFromGravity(const Gravity& gravity, DeviceOrientation previous) {
  const double strength = std::sqrt(gravity.x * gravity.x + gravity.y * gravity.y + gravity.z * gravity.z);
  if (strength < kWeakestReading) return previous;
  const double offPlane = std::asin(std::min(1.0, std::abs(gravity.z) / strength)) * 180 / std::numbers::pi;
  if (offPlane > (isFace(previous) ? kLeaveFaceDegrees : kEnterFaceDegrees)) {
    return gravity.z < 0 ? DeviceOrientation::faceUp : DeviceOrientation::faceDown;
  }
  const double angle = levelAngle(gravity) * 180 / std::numbers::pi;
  if (const auto centre = centreDegrees(previous); centre && degreesApart(angle, *centre) <= kKeepUprightDegrees) {
    return previous;
  }
  return kUpright[static_cast<std::size_t>(std::lround(angle / 90)) % kUpright.size()];
}

}  // namespace tempello::motion
