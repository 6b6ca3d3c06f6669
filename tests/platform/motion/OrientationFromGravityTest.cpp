/*
 * Pins down how a gravity vector becomes a level angle and an orientation. The orientation tests
 * pass the previous orientation along with the gravity, since the function takes its history as an
 * argument and the same vector can give two answers. Helper functions build unit vectors from
 * degrees, so the tables can state angles on either side of a switching point.
 */
#include "platform/motion/OrientationFromGravity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace tempello::motion {
namespace {

constexpr double kDegree = std::numbers::pi / 180;

// A device held upright at `degrees` of level angle (0 portrait, 90 landscape left).
Gravity upright(double degrees) { return {-std::sin(degrees * kDegree), -std::cos(degrees * kDegree), 0}; }

// A portrait device leaning back so that gravity is `degrees` off the screen's plane
// (negative z: the screen turns towards the sky).
Gravity leaningBack(double degrees) { return {0, -std::cos(degrees * kDegree), -std::sin(degrees * kDegree)}; }

// Gravity along negative y gives two pi, not 0, so a tiny tilt to the left jumps to just above 0.
TEST(LevelAngle, IsTwoPiUprightAndAQuarterTurnEachWayInLandscape) {
  EXPECT_DOUBLE_EQ(levelAngle({0, -1, 0}), 2 * std::numbers::pi);
  EXPECT_DOUBLE_EQ(levelAngle({-1, 0, 0}), std::numbers::pi / 2);
  EXPECT_DOUBLE_EQ(levelAngle({0, 1, 0}), std::numbers::pi);
  EXPECT_DOUBLE_EQ(levelAngle({1, 0, 0}), 3 * std::numbers::pi / 2);
}

TEST(OrientationFromGravity, EachWayOfHoldingTheDeviceFromAnUnknownStart) {
  // With no previous orientation the nearest quarter wins: 50 is nearer to 90 than to 0, and 200
  // nearer to 180 than to 270.
  const std::pair<Gravity, DeviceOrientation> cases[] = {
      {{0, -1, 0}, DeviceOrientation::portrait},
      {{-1, 0, 0}, DeviceOrientation::landscapeLeft},
      {{1, 0, 0}, DeviceOrientation::landscapeRight},
      {{0, 1, 0}, DeviceOrientation::portraitUpsideDown},
      {{0, 0, -1}, DeviceOrientation::faceUp},
      {{0, 0, 1}, DeviceOrientation::faceDown},
      {upright(30), DeviceOrientation::portrait},
      {upright(-30), DeviceOrientation::portrait},
      {upright(50), DeviceOrientation::landscapeLeft},
      {upright(200), DeviceOrientation::portraitUpsideDown},
      // Readings in m/s² or in g give the same answer.
      {{-9.8, 0.5, 1}, DeviceOrientation::landscapeLeft},
  };
  for (const auto& [gravity, expected] : cases) {
    EXPECT_EQ(orientationFromGravity(gravity, DeviceOrientation::unknown), expected)
        << gravity.x << ", " << gravity.y << ", " << gravity.z;
  }
}

// The free-fall row has a length of about 0.14 and points 135 degrees away from landscape left, so
// its direction alone would have changed the orientation.
TEST(OrientationFromGravity, KeepsTheOrientationUntilTheDeviceHasTurnedWellPastHalfWay) {
  struct Case {
    DeviceOrientation previous;
    Gravity gravity;
    DeviceOrientation expected;
  };
  // An upright orientation holds at 55 degrees from its own centre and gives way at 65. Landscape
  // left is centred on 90, so 35 is 55 off and stays while 25 is 65 off and switches; landscape
  // right is centred on 270, where 325 and 335 are the same distances off.
  const Case cases[] = {
      {DeviceOrientation::portrait, upright(55), DeviceOrientation::portrait},
      {DeviceOrientation::portrait, upright(65), DeviceOrientation::landscapeLeft},
      {DeviceOrientation::portrait, upright(-55), DeviceOrientation::portrait},
      {DeviceOrientation::portrait, upright(-65), DeviceOrientation::landscapeRight},
      {DeviceOrientation::landscapeLeft, upright(35), DeviceOrientation::landscapeLeft},
      {DeviceOrientation::landscapeLeft, upright(25), DeviceOrientation::portrait},
      {DeviceOrientation::landscapeRight, upright(325), DeviceOrientation::landscapeRight},
      {DeviceOrientation::landscapeRight, upright(335), DeviceOrientation::portrait},
      // Lying back: face up only past 65°, and upright again only below 55°.
      {DeviceOrientation::portrait, leaningBack(60), DeviceOrientation::portrait},
      {DeviceOrientation::portrait, leaningBack(70), DeviceOrientation::faceUp},
      {DeviceOrientation::faceUp, leaningBack(60), DeviceOrientation::faceUp},
      {DeviceOrientation::faceUp, leaningBack(50), DeviceOrientation::portrait},
      {DeviceOrientation::faceDown, {0, 0, -1}, DeviceOrientation::faceUp},
      // A reading in free fall says nothing.
      {DeviceOrientation::landscapeLeft, {0.1, 0.1, 0}, DeviceOrientation::landscapeLeft},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(orientationFromGravity(c.gravity, c.previous), c.expected)
        << static_cast<int>(c.previous) << " with " << c.gravity.x << ", " << c.gravity.y << ", " << c.gravity.z;
  }
}

}  // namespace
}  // namespace tempello::motion
