/*
 * Checks two motion sources driven by the test itself, one through direct calls and one through
 * keys. Gravity sets both the orientation, which is announced through a signal, and the level
 * angle, which is worked out from the latest reading. Readings depend on the source having been
 * started, while the orientation is there from construction.
 */
#include "platform/motion/OrientationFromGravity.h"
#include "platform/motion/ScriptedMotion.h"
#include "platform/motion/SimulatedMotion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace tempello::motion {
namespace {

// Every orientation a source announces, in order.
class OrientationLog {
 public:
  // The lambda holds this log's address, so a log must stay where it was built while its source
  // can still signal.
  explicit OrientationLog(MotionSource& source) {
    QObject::connect(&source, &MotionSource::orientationChanged, [this](DeviceOrientation o) { seen.push_back(o); });
  }
  std::vector<DeviceOrientation> seen;
};

// Needs a source with a reading, since it dereferences latest(). Upright reads 360, not 0, because
// levelAngle gives two pi there.
double levelDegrees(const MotionSource& source) { return levelAngle(*source.latest()) * 180 / std::numbers::pi; }

TEST(ScriptedMotion, ReadingsAreKeptOnlyWhileStartedAndTheOrientationAlwaysFollows) {
  ScriptedMotion source;
  OrientationLog log(source);
  EXPECT_EQ(source.orientation(), DeviceOrientation::unknown);

  // Before start() the gravity still turns the orientation but leaves no reading behind.
  source.setGravity({-1, 0, 0});
  EXPECT_FALSE(source.latest());
  EXPECT_EQ(source.orientation(), DeviceOrientation::landscapeLeft);

  source.start();
  EXPECT_TRUE(source.isActive());
  EXPECT_FALSE(source.latest()) << "no reading yet since the start";
  source.setGravity({0, -1, 0});
  ASSERT_TRUE(source.latest());
  EXPECT_EQ(*source.latest(), (Gravity{0, -1, 0}));

  source.stop();
  EXPECT_FALSE(source.isActive());
  source.setGravity({0, 0, -1});
  EXPECT_EQ(*source.latest(), (Gravity{0, -1, 0})) << "a stopped source keeps its last reading";
  EXPECT_EQ(source.orientation(), DeviceOrientation::faceUp);

  source.setOrientation(DeviceOrientation::landscapeRight);
  // The repeat must not signal again: the log below has four entries for the five calls that set
  // something.
  source.setOrientation(DeviceOrientation::landscapeRight);
  EXPECT_EQ(log.seen, (std::vector{DeviceOrientation::landscapeLeft, DeviceOrientation::portrait,
                                   DeviceOrientation::faceUp, DeviceOrientation::landscapeRight}));
}

TEST(SimulatedMotion, StartsUprightInPortraitAndReadsOnlyOnceStarted) {
  SimulatedMotion device;
  EXPECT_EQ(device.orientation(), DeviceOrientation::portrait);
  EXPECT_FALSE(device.latest());
  device.start();
  ASSERT_TRUE(device.latest());
  EXPECT_NEAR(levelDegrees(device), 360, 1e-9);
}

TEST(SimulatedMotion, ControlArrowsAndPageKeysTurnTheDevice) {
  const std::pair<int, DeviceOrientation> cases[] = {
      {Qt::Key_Left, DeviceOrientation::landscapeLeft},    {Qt::Key_Right, DeviceOrientation::landscapeRight},
      {Qt::Key_Down, DeviceOrientation::portraitUpsideDown}, {Qt::Key_PageUp, DeviceOrientation::faceUp},
      {Qt::Key_PageDown, DeviceOrientation::faceDown},     {Qt::Key_Up, DeviceOrientation::portrait},
  };
  SimulatedMotion device;
  device.start();
  OrientationLog log(device);
  std::vector<DeviceOrientation> expected;
  // Each row differs from the orientation before it, beginning with landscape left after the
  // initial portrait, so one signal per key is expected.
  for (const auto& [key, orientation] : cases) {
    EXPECT_TRUE(device.handleKey(key, Qt::ControlModifier)) << key;
    EXPECT_EQ(device.orientation(), orientation) << key;
    EXPECT_EQ(*device.latest(), device.gravity()) << key;
    expected.push_back(orientation);
  }
  EXPECT_EQ(log.seen, expected);

  // Held in landscape left, the level reads a quarter turn.
  device.handleKey(Qt::Key_Left, Qt::ControlModifier);
  EXPECT_NEAR(levelDegrees(device), 90, 1e-9);
  device.handleKey(Qt::Key_Right, Qt::ControlModifier);
  EXPECT_NEAR(levelDegrees(device), 270, 1e-9);
  // Arrows without Ctrl and other keys are not the device's.
  EXPECT_FALSE(device.handleKey(Qt::Key_Left, Qt::NoModifier));
  EXPECT_FALSE(device.handleKey(Qt::Key_A, Qt::ControlModifier));
  // Refused keys must leave the last orientation alone.
  EXPECT_EQ(device.orientation(), DeviceOrientation::landscapeRight);
}

TEST(SimulatedMotion, BracketsTiltByADegreeAndFarEnoughTurnTheOrientation) {
  SimulatedMotion device;
  device.start();
  EXPECT_TRUE(device.handleKey(Qt::Key_BracketLeft, Qt::NoModifier));
  // The tilt wraps: one degree left of 360 reads 1, and two steps right from there read 359 with a
  // tilt of -1.
  EXPECT_NEAR(levelDegrees(device), 1, 1e-9);
  EXPECT_TRUE(device.handleKey(Qt::Key_BracketRight, Qt::NoModifier));
  EXPECT_TRUE(device.handleKey(Qt::Key_BracketRight, Qt::NoModifier));
  EXPECT_NEAR(levelDegrees(device), 359, 1e-9);
  EXPECT_DOUBLE_EQ(device.tiltDegrees(), -1);

  // From -1, 58 more steps give -59; the two after that give -61, beyond the switching point,
  // without testing the edge itself at -60.
  for (int i = 0; i < 58; ++i) device.handleKey(Qt::Key_BracketRight, Qt::NoModifier);
  EXPECT_EQ(device.orientation(), DeviceOrientation::portrait) << "59° off still counts as portrait";
  device.handleKey(Qt::Key_BracketRight, Qt::NoModifier);
  device.handleKey(Qt::Key_BracketRight, Qt::NoModifier);
  EXPECT_EQ(device.orientation(), DeviceOrientation::landscapeRight);

  // Turning to an orientation holds the device level in it.
  device.handleKey(Qt::Key_Up, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(device.tiltDegrees(), 0);
  EXPECT_NEAR(levelDegrees(device), 360, 1e-9);
}

}  // namespace
}  // namespace tempello::motion
