// The level view and the tiltmeter that feeds it.
#include "app/camera/HVFinderView.h"
#include "app/camera/Tiltmeter.h"
#include "app/kit/Colors.h"
#include "platform/motion/ScriptedMotion.h"
#include "platform/system/SelectionFeedback.h"
#include "tests/platform/system/RecordingBus.h"

#include <QAbstractEventDispatcher>
#include <QPainterPath>
#include <QPen>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace tempello {
namespace {

using Segment = std::pair<QPointF, QPointF>;

// The path's strokes, each a move followed by a line.
std::vector<Segment> segments(const QPainterPath& path) {
  std::vector<Segment> found;
  for (int i = 0; i + 1 < path.elementCount(); i += 2) found.emplace_back(path.elementAt(i), path.elementAt(i + 1));
  return found;
}

double radians(double degrees) { return degrees * std::numbers::pi / 180; }

class LevelTest : public ::testing::Test {
 protected:
  QColor strokeColor() const { return level.movingShapeLayer()->pen().color(); }
  double strokeWidth() const { return level.movingShapeLayer()->pen().widthF(); }
  bool isLit() const { return strokeColor() == toQColor(HVRawColors::accent) && strokeWidth() == 2; }
  bool isWhite() const { return strokeColor() == QColor(Qt::white) && strokeWidth() == 1; }

  system::SelectionFeedback feedback{system::testing::noBus()};
  HVFinderView level{feedback};
};

TEST_F(LevelTest, AHiddenSquareWithTheReticleAndAClearLevelLineUntilTheFirstUpdate) {
  EXPECT_FALSE(level.isVisible());
  EXPECT_EQ(level.size(), QSizeF(100, 100));
  EXPECT_EQ(level.staticView()->geometry(), QRectF(0, 0, 100, 100));
  EXPECT_EQ(level.movingView()->geometry(), QRectF(0, 0, 100, 100));
  EXPECT_EQ(level.movingView()->transformOriginPoint(), QPointF(50, 50));

  ASSERT_NE(level.staticShapeLayer(), nullptr);
  EXPECT_EQ(level.staticShapeLayer()->parentItem(), level.staticView());
  const QPen reticle = level.staticShapeLayer()->pen();
  EXPECT_EQ(reticle.color(), toQColor(HVRawColors::white60));
  EXPECT_EQ(reticle.widthF(), 1);
  EXPECT_EQ(segments(level.staticShapeLayer()->path()),
            (std::vector<Segment>{{{50, 25}, {50, 5}}, {{50, 75}, {50, 95}}, {{25, 50}, {5, 50}}, {{75, 50}, {95, 50}}}));

  ASSERT_NE(level.movingShapeLayer(), nullptr);
  EXPECT_EQ(level.movingShapeLayer()->parentItem(), level.movingView());
  EXPECT_EQ(strokeColor().alpha(), 0);
  EXPECT_EQ(strokeWidth(), 1);
  EXPECT_EQ(level.movingShapeLayer()->pen().capStyle(), Qt::RoundCap);
  EXPECT_EQ(segments(level.movingShapeLayer()->path()),
            (std::vector<Segment>{{{30, 50}, {5, 50}}, {{30, 47}, {30, 53}}, {{70, 50}, {95, 50}}, {{70, 47}, {70, 53}}}));
}

TEST_F(LevelTest, RedrawingFollowsTheViewsSizeAndReplacesTheLayers) {
  level.resize(200, 120);
  EXPECT_EQ(level.movingView()->geometry(), QRectF(0, 0, 200, 120));
  EXPECT_EQ(level.movingView()->transformOriginPoint(), QPointF(100, 60));
  EXPECT_EQ(segments(level.staticShapeLayer()->path()).front(), Segment({100, 35}, {100, 15}));
  EXPECT_EQ(segments(level.movingShapeLayer()->path()).front(), Segment({80, 60}, {55, 60}));
  level.drawReticle();
  level.drawLevelLine();
  EXPECT_EQ(level.staticView()->childItems().size(), 1);
  EXPECT_EQ(level.movingView()->childItems().size(), 1);
}

TEST_F(LevelTest, TheLineTurnsByTheAngleAndLightsUpAtWholeDegreesNearEachQuarter) {
  const std::pair<double, bool> cases[] = {
      {360, true}, {0, true},      {359.4, true},  {358.4, false}, {1.4, true},   {1.6, false},
      {89.6, true}, {88.4, false}, {91.4, true},   {180, true},    {178.4, false}, {270.5, true},
      {268.4, false}, {45, false}, {315, false},
  };
  for (const auto& [degrees, lit] : cases) {
    level.updateLevel(radians(degrees));
    EXPECT_NEAR(level.movingView()->rotation(), degrees, 1e-9) << degrees;
    EXPECT_EQ(isLit(), lit) << degrees;
    EXPECT_EQ(isWhite(), !lit) << degrees;
  }
}

TEST_F(LevelTest, OneHapticTickEachTimeTheDeviceArrivesAtLevel) {
  level.updateLevel(radians(360));
  EXPECT_EQ(feedback.count(), 1);
  // Staying level, even across 359° to 1°, ticks no more.
  for (const double degrees : {360.0, 359.0, 0.0, 1.0, 360.0}) level.updateLevel(radians(degrees));
  EXPECT_EQ(feedback.count(), 1);
  EXPECT_EQ(level.feedbackCount(), 6);

  level.updateLevel(radians(358));
  EXPECT_TRUE(isWhite());
  EXPECT_EQ(level.feedbackCount(), 0);
  level.updateLevel(radians(360));
  EXPECT_EQ(feedback.count(), 2);
  // A different level position is another arrival.
  level.updateLevel(radians(45));
  level.updateLevel(radians(90));
  EXPECT_EQ(feedback.count(), 3);
}

class TiltmeterTest : public LevelTest {
 protected:
  // The tiltmeter's timers as the event loop has them.
  QList<QAbstractEventDispatcher::TimerInfo> timers() {
    return QAbstractEventDispatcher::instance()->registeredTimers(&tiltmeter);
  }

  motion::ScriptedMotion motion;
  Tiltmeter tiltmeter{motion, level};
};

TEST_F(TiltmeterTest, OnShowsTheLevelStartsTheSensorAndOneSixtiethSecondTick) {
  tiltmeter.setOn(true);
  EXPECT_TRUE(level.isVisible());
  EXPECT_TRUE(motion.isActive());
  ASSERT_EQ(timers().size(), 1);
  EXPECT_EQ(timers().front().interval, Tiltmeter::kTickMilliseconds);

  tiltmeter.setOn(false);
  EXPECT_FALSE(level.isVisible());
  EXPECT_FALSE(motion.isActive());
  EXPECT_TRUE(timers().empty());
}

TEST_F(TiltmeterTest, AtMostOneTickWhateverTheOrderOfTheToggles) {
  const std::vector<bool> sequences[] = {
      {true, true},
      {true, true, false},
      {true, false, true, true},
      {false, true, false, false, true},
      {true, false, false, true, true, true},
  };
  for (const auto& sequence : sequences) {
    for (const bool on : sequence) {
      tiltmeter.setOn(on);
      EXPECT_LE(timers().size(), 1);
    }
    EXPECT_EQ(timers().size(), sequence.back() ? 1 : 0);
    EXPECT_EQ(motion.isActive(), sequence.back());
    EXPECT_EQ(level.isVisible(), sequence.back());
    tiltmeter.setOn(false);
  }
}

TEST_F(TiltmeterTest, EachTickShowsTheNewestReadingAndNoneLeavesTheLevelStill) {
  tiltmeter.setOn(true);
  tiltmeter.tick();
  EXPECT_EQ(level.movingShapeLayer()->pen().color().alpha(), 0) << "no reading yet";
  EXPECT_EQ(feedback.count(), 0);

  const std::pair<motion::Gravity, double> readings[] = {
      {{0, -1, 0}, 360}, {{-1, 0, 0}, 90}, {{1, 0, 0}, 270}, {{0, 1, 0}, 180},
      {{-std::sin(radians(10)), -std::cos(radians(10)), 0}, 10},
  };
  for (const auto& [gravity, degrees] : readings) {
    motion.setGravity(gravity);
    tiltmeter.tick();
    EXPECT_NEAR(level.movingView()->rotation(), degrees, 1e-9);
  }
  EXPECT_TRUE(isWhite());
  // Turned on with a reading at hand, the level shows it at once.
  tiltmeter.setOn(false);
  motion.setGravity({0, -1, 0});
  tiltmeter.setOn(true);
  EXPECT_NEAR(level.movingView()->rotation(), 10, 1e-9) << "the reading taken while off is not the sensor's";
  motion.setGravity({0, -1, 0});
  tiltmeter.setOn(true);
  tiltmeter.tick();
  EXPECT_TRUE(isLit());
}

}  // namespace
}  // namespace tempello
