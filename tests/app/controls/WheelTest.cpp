#include <QGraphicsLineItem>
#include <QSignalSpy>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cmath>

#include "app/kit/Colors.h"
#include "app/controls/HVIndicatorView.h"
#include "tests/app/controls/SceneFixture.h"
#include "tests/platform/system/RecordingBus.h"

namespace tempello {
namespace {

// A wheel 400 wide across the top of the scene, its ruler timed by a clock the test turns.
class Wheel : public testing::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    wheel = add(new HVIndicatorView(feedback));
    wheel->setGeometry(0, 0, 400, 60);
    wheel->drawTicks(199);
    scroller = wheel->scrollerIndicator();
    scroller->setClock([this] { return now; });
  }

  QPoint at(qreal x) const { return viewPoint(wheel, QPointF(x, 30)); }
  void press(qreal x) { QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, at(x)); }
  void moveTo(qreal x) { QTest::mouseMove(view.viewport(), at(x)); }
  void release(qreal x) { QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, at(x)); }

  // Drags from x = 300 by `distance` points in `moves` equal movements `interval` seconds apart.
  void drag(qreal distance, int moves, double interval) {
    press(300);
    for (int i = 1; i <= moves; ++i) {
      now += interval;
      moveTo(300 + distance * i / moves);
    }
  }

  void turnWheel(QPoint angleDelta) {
    const QPointF position = at(200);
    QWheelEvent event(position, view.viewport()->mapToGlobal(position), QPoint(), angleDelta, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &event);
  }

  system::SelectionFeedback feedback{system::testing::noBus()};
  HVIndicatorView* wheel = nullptr;
  HVScrollingIndicator* scroller = nullptr;
  double now = 100;
};

TEST_F(Wheel, RulerHasATickPerStepWithEveryFourthMajor) {
  for (int count : {0, 3, 199}) {
    SCOPED_TRACE(count);
    wheel->drawTicks(count);
    const auto ticks = scroller->ticks();
    ASSERT_EQ(ticks.size(), count + 1);
    EXPECT_EQ(scroller->tickCount(), count);
    EXPECT_DOUBLE_EQ(scroller->maximumOffsetX(), count * 10.0);
    EXPECT_DOUBLE_EQ(scroller->contentSizeX(), 400 + count * 10.0);
    for (int i = 0; i <= count; ++i) {
      const QLineF line = ticks[i]->line();
      const QPen pen = ticks[i]->pen();
      const bool major = i % 4 == 0;
      EXPECT_DOUBLE_EQ(line.x1(), 200 + i * 10.0) << i;
      EXPECT_DOUBLE_EQ(line.x2(), line.x1()) << i;
      EXPECT_DOUBLE_EQ((line.y1() + line.y2()) / 2, 30) << i;
      EXPECT_DOUBLE_EQ(std::abs(line.dy()), major ? 24 : 16) << i;
      EXPECT_EQ(pen.color(), toQColor(major ? HVRawColors::white : HVRawColors::white60)) << i;
      EXPECT_DOUBLE_EQ(pen.widthF(), 1.5);
      EXPECT_EQ(pen.capStyle(), Qt::RoundCap);
    }
  }
}

TEST_F(Wheel, CentreMarkAndFadesFrameTheRuler) {
  wheel->setSideInsets(80);
  const QLineF mark = wheel->centreMark()->line();
  EXPECT_EQ(mark, QLineF(200, 15, 200, 45));
  EXPECT_DOUBLE_EQ(wheel->centreMark()->pen().widthF(), 3);
  EXPECT_EQ(wheel->centreMark()->pen().color(), toQColor(HVRawColors::accent));
  EXPECT_EQ(wheel->centreMark()->pen().capStyle(), Qt::RoundCap);
  EXPECT_EQ(scroller->geometry(), QRectF(80, 0, 240, 60));
  EXPECT_EQ(wheel->overlaySx()->rect(), QRectF(80, 0, 105, 60));
  EXPECT_EQ(wheel->overlayDx()->rect(), QRectF(215, 0, 105, 60));
  // The ruler's own middle still lies under the mark: tick 0 at offset 0.
  EXPECT_DOUBLE_EQ(scroller->mapToParent(scroller->ticks()[0]->line().p1()).x(), 200);

  // Minor ticks 3, 9 and 17 at 130, 190 and 270: dimmed alike towards either end.
  wheel->showStep(10);
  const QImage image = render(wheel);
  const int nearLeftEnd = qRed(image.pixel(130, 30));
  const int nearMiddle = qRed(image.pixel(190, 30));
  const int nearRightEnd = qRed(image.pixel(270, 30));
  EXPECT_NEAR(nearLeftEnd, nearRightEnd, 3);
  EXPECT_LT(nearLeftEnd, nearMiddle * 0.85);
}

struct SettleCase {
  qreal dragLeft;  // points
  int step;
};

TEST_F(Wheel, DragLiftedBetweenTicksSettlesOnTheNearerTick) {
  const SettleCase cases[] = {{37, 4}, {34, 3}, {15, 2}, {4, 0}, {2500, 199}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dragLeft);
    wheel->showStep(0);
    QSignalSpy ends(scroller, &HVScrollingIndicator::willEndDragging);
    QSignalSpy steps(wheel, &HVIndicatorView::stepSelected);
    drag(-c.dragLeft, 1, 0.01);
    now += 0.2;  // the finger rests, then lifts
    release(300 - c.dragLeft);
    ASSERT_EQ(ends.size(), 1);
    EXPECT_EQ(ends[0][0].toDouble(), 0.0);
    EXPECT_FALSE(scroller->isDecelerating());
    wheel->finishAnimations();
    EXPECT_DOUBLE_EQ(scroller->contentOffsetX(), c.step * 10.0);
    EXPECT_EQ(wheel->distanceDiscrete(), c.step);
    ASSERT_FALSE(steps.isEmpty());
    EXPECT_EQ(steps.last()[0].toInt(), c.step);
  }
}

TEST_F(Wheel, FlingCoastsThenSettlesOnTheTickNearestItsStop) {
  QSignalSpy ends(scroller, &HVScrollingIndicator::willEndDragging);
  qreal stoppedAt = -1;
  QObject::connect(scroller, &HVScrollingIndicator::didEndDecelerating,
                   [&] { stoppedAt = scroller->contentOffsetX(); });
  drag(-100, 10, 0.01);  // 1000 points per second towards higher steps
  release(200);
  ASSERT_EQ(ends.size(), 1);
  const double velocity = ends[0][0].toDouble();
  EXPECT_NEAR(velocity, 1000, 1e-6);
  ASSERT_TRUE(scroller->isDecelerating());

  // Frame by frame: it keeps going the same way, ever slower.
  qreal before = scroller->contentOffsetX();
  qreal lastStride = 1e9;
  for (int frame = 0; frame < 10; ++frame) {
    wheel->tick(0.016);
    const qreal stride = scroller->contentOffsetX() - before;
    EXPECT_GT(stride, 0);
    EXPECT_LT(stride, lastStride);
    lastStride = stride;
    before = scroller->contentOffsetX();
  }
  wheel->finishAnimations();
  const double expectedStop = 100 + velocity * velocity / (2 * HVScrollingIndicator::kDeceleration);
  EXPECT_NEAR(stoppedAt, expectedStop, 1e-6);
  EXPECT_DOUBLE_EQ(scroller->contentOffsetX(), std::round(expectedStop / 10) * 10);
  EXPECT_EQ(wheel->distanceDiscrete(), std::lround(expectedStop / 10));
  EXPECT_FALSE(scroller->isMoving());
}

TEST_F(Wheel, OffsetsStayBetweenTheEndsWhateverTheRoute) {
  QSignalSpy scrolls(scroller, &HVScrollingIndicator::didScroll);
  drag(300, 3, 0.01);  // rightwards from step 0: nothing before tick 0
  release(600);
  wheel->finishAnimations();
  EXPECT_DOUBLE_EQ(scroller->contentOffsetX(), 0);

  wheel->showStep(190);
  drag(-250, 5, 0.01);  // a fling towards the last tick stops there
  release(50);
  wheel->finishAnimations();
  EXPECT_DOUBLE_EQ(scroller->contentOffsetX(), 1990);
  EXPECT_EQ(wheel->distanceDiscrete(), 199);

  drag(400, 4, 0.01);  // and a fast fling back stops at tick 0
  release(700);
  wheel->finishAnimations();
  EXPECT_DOUBLE_EQ(scroller->contentOffsetX(), 0);

  scroller->setContentOffsetX(-30);
  EXPECT_DOUBLE_EQ(scroller->contentOffsetX(), 0);
  scroller->setContentOffsetX(5000, true);
  wheel->finishAnimations();
  EXPECT_DOUBLE_EQ(scroller->contentOffsetX(), 1990);

  ASSERT_FALSE(scrolls.isEmpty());
  for (const auto& args : scrolls) {
    EXPECT_GE(args[0].toDouble(), 0);
    EXPECT_LE(args[0].toDouble(), 1990);
  }
}

TEST_F(Wheel, OneHapticPerChangeOfStepHoweverManyTicksAreCrossed) {
  QSignalSpy steps(wheel, &HVIndicatorView::stepSelected);
  press(300);
  moveTo(257);  // 4.3 steps in one movement
  EXPECT_EQ(feedback.count(), 1);
  EXPECT_EQ(wheel->distanceDiscrete(), 4);
  moveTo(255);  // 4.5: rounds away to 5
  EXPECT_EQ(feedback.count(), 2);
  EXPECT_EQ(wheel->distanceDiscrete(), 5);
  moveTo(256);  // 4.4: back to 4
  moveTo(256.5);  // still 4: a movement without a new step
  EXPECT_EQ(feedback.count(), 3);
  // Every movement reports its step to the owner.
  ASSERT_EQ(steps.size(), 4);
  EXPECT_EQ(steps[0][0].toInt(), 4);
  EXPECT_EQ(steps[1][0].toInt(), 5);
  EXPECT_EQ(steps[3][0].toInt(), 4);
  now += 1;
  release(256.5);
  wheel->finishAnimations();  // the glide back to 40 stays on step 4
  EXPECT_EQ(feedback.count(), 3);
  EXPECT_EQ(steps.last()[0].toInt(), 4);

  // The owner placing the ruler is silent.
  const auto reported = steps.size();
  wheel->showStep(120);
  wheel->drawTicks(60);
  EXPECT_EQ(feedback.count(), 3);
  EXPECT_EQ(wheel->distanceDiscrete(), 60);
  EXPECT_DOUBLE_EQ(scroller->contentOffsetX(), 600);
  EXPECT_EQ(steps.size(), reported);
}

TEST_F(Wheel, MouseWheelNotchesStepLikeADrag) {
  QSignalSpy steps(wheel, &HVIndicatorView::stepSelected);
  wheel->showStep(2.4);
  turnWheel({0, 120});  // rolled up, as on a slider: the next step
  EXPECT_DOUBLE_EQ(scroller->contentOffsetX(), 30);
  EXPECT_FALSE(scroller->isMoving());
  EXPECT_EQ(feedback.count(), 1);
  ASSERT_EQ(steps.size(), 1);
  EXPECT_EQ(steps[0][0].toInt(), 3);

  for (int i = 0; i < 3; ++i) turnWheel({0, 40});  // a trackpad: three small deltas make a notch
  EXPECT_DOUBLE_EQ(scroller->contentOffsetX(), 40);
  turnWheel({0, -240});  // two notches down at once: one movement, one haptic
  EXPECT_DOUBLE_EQ(scroller->contentOffsetX(), 20);
  EXPECT_EQ(feedback.count(), 3);
  turnWheel({-120, 0});  // scrolled right, along the ruler: the next step
  EXPECT_DOUBLE_EQ(scroller->contentOffsetX(), 30);
  for (int i = 0; i < 5; ++i) turnWheel({0, -120});
  EXPECT_DOUBLE_EQ(scroller->contentOffsetX(), 0);
  EXPECT_EQ(steps.last()[0].toInt(), 0);
}

TEST_F(Wheel, ArrowKeysStepWhileTheWheelHasFocus) {
  view.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  QTest::keyClick(view.viewport(), Qt::Key_Right);
  EXPECT_DOUBLE_EQ(scroller->contentOffsetX(), 0);  // no focus yet

  QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at(200));
  EXPECT_TRUE(scroller->hasFocus());
  wheel->showStep(7.6);
  QTest::keyClick(view.viewport(), Qt::Key_Right);
  EXPECT_DOUBLE_EQ(scroller->contentOffsetX(), 90);
  EXPECT_EQ(wheel->distanceDiscrete(), 9);
  EXPECT_EQ(feedback.count(), 1);
  QTest::keyClick(view.viewport(), Qt::Key_Left);
  QTest::keyClick(view.viewport(), Qt::Key_Left);
  EXPECT_DOUBLE_EQ(scroller->contentOffsetX(), 70);
  EXPECT_EQ(feedback.count(), 3);
}

}  // namespace
}  // namespace tempello
