#include <QGraphicsEllipseItem>
#include <QGraphicsPathItem>
#include <QGraphicsSimpleTextItem>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <thread>

#include "app/controls/CaptureView.h"
#include "app/kit/Colors.h"
#include "app/controls/RecapView.h"
#include "tests/app/controls/SceneFixture.h"
#include "tests/platform/system/RecordingBus.h"
#include "tests/support/EventLoop.h"

namespace tempello {
namespace {

using Setting = RecapViewSetting;

const QRectF kPanelRest(20, 600, 353, 60);
const QRectF kPanelOpen(-10, 550, 413, 110);  // 60 wider and 50 taller about the bottom centre
const QRectF kReadoutRest(0, 680, 393, 40);
constexpr qreal kScreenWidth = 393;
const QRectF kReadoutNarrow(kScreenWidth / 5, 680, 393 - kScreenWidth / 2.5, 40);

// The panel and its readout as the camera screen places them, linked to a time-lapse button.
class Panel : public testing::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    panel = add(new RecapView(feedback));
    readout = add(new CaptureView);
    button = add(new HVButton);
    panel->setRestingGeometry(kPanelRest);
    readout->setRestingGeometry(kReadoutRest, kScreenWidth);
    panel->setTimeLapseButton(button);
    panel->setCaptureView(readout);
  }

  void finish() {
    panel->finishAnimations();
    readout->finishAnimations();
  }

  void open(Setting setting) {
    click(panel->column(setting));
    finish();
    ASSERT_EQ(panel->currentViewState(), ViewState::showing);
  }

  // Turns the wheel to `step`, as a drag would, reporting the step.
  void turnWheelTo(int step) { panel->wheel()->scrollerIndicator()->setContentOffsetX(step * 10.0); }

  QString text(Setting setting) const { return panel->valueLabel(setting)->text(); }

  // A completion that counts its runs.
  std::function<void()> counting(int& runs) {
    return [&runs] { ++runs; };
  }

  system::SelectionFeedback feedback{system::testing::noBus()};
  RecapView* panel = nullptr;
  CaptureView* readout = nullptr;
  HVButton* button = nullptr;
};

TEST_F(Panel, StartsCompactWithTheDefaultPlan) {
  EXPECT_EQ(panel->currentViewState(), ViewState::hidden);
  EXPECT_FALSE(panel->isExpanded());
  EXPECT_EQ(panel->recapViewSetting(), Setting::Frames);
  EXPECT_EQ(panel->plan(), CapturePlan{});
  EXPECT_EQ(panel->geometry(), kPanelRest);
  EXPECT_DOUBLE_EQ(panel->opacity(), 0.6);
  EXPECT_DOUBLE_EQ(panel->cornerRadius(), 15);
  EXPECT_EQ(panel->backgroundColor(), toQColor(HVRawColors::surface));
  const char* const captions[] = {"FRAMES", "INTERVAL", "EFFECTS"};
  const char* const values[] = {"30", "0.5s", "Off"};
  for (Setting setting : {Setting::Frames, Setting::Delay, Setting::Effects}) {
    const auto i = static_cast<int>(setting);
    EXPECT_EQ(panel->caption(setting)->text(), captions[i]);
    EXPECT_EQ(text(setting), values[i]);
    EXPECT_TRUE(panel->valueLabel(setting)->isVisible());
  }
  EXPECT_FALSE(panel->wheel()->isVisible());
  EXPECT_FALSE(panel->countLabel()->isVisible());
  EXPECT_TRUE(panel->blurButton()->isSelected());
  EXPECT_FALSE(panel->trailButton()->isSelected());

  EXPECT_EQ(readout->currentState(), ViewState::hidden);
  EXPECT_EQ(readout->captureText(), "00:00:15");
  EXPECT_EQ(readout->outputText(), "00:00:01");
  EXPECT_EQ(readout->geometry(), kReadoutRest);
  EXPECT_DOUBLE_EQ(readout->opacity(), 0.6);
}

TEST_F(Panel, AWholePlanSetAtOnceReachesEveryLabelAndTheReadout) {
  QSignalSpy changed(panel, &RecapView::planChanged);
  const CapturePlan plan{.nframes = 2, .delay = 3, .longExposureTime = 2, .slowShutterMode = SlowShutterMode::lightTrails};
  panel->setPlan(plan);
  EXPECT_EQ(panel->plan(), plan);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(text(Setting::Frames), "2");
  EXPECT_EQ(text(Setting::Delay), "3s");
  EXPECT_EQ(text(Setting::Effects), "1s");
  EXPECT_TRUE(panel->trailButton()->isSelected());
  EXPECT_FALSE(panel->blurButton()->isSelected());
  EXPECT_EQ(readout->captureText(), QString::fromStdString(formatDuration(captureDurationSeconds(plan))));
  EXPECT_EQ(readout->outputText(), "00:00:00");  // two frames make no whole second of movie
}

TEST_F(Panel, ColumnTapOpensTheEditorOnThatSetting) {
  open(Setting::Effects);
  EXPECT_TRUE(button->isSelected());
  EXPECT_TRUE(panel->isExpanded());
  EXPECT_EQ(panel->recapViewSetting(), Setting::Effects);
  EXPECT_EQ(panel->geometry(), kPanelOpen);
  EXPECT_DOUBLE_EQ(panel->opacity(), 1);
  EXPECT_DOUBLE_EQ(panel->cornerRadius(), 25);
  EXPECT_EQ(panel->backgroundColor(), toQColor(HVRawColors::background));
  EXPECT_TRUE(panel->wheel()->isVisible());
  EXPECT_TRUE(panel->blurButton()->isVisible());
  EXPECT_TRUE(panel->trailButton()->isVisible());
  EXPECT_DOUBLE_EQ(panel->wheel()->sideInsets(), 80);
  EXPECT_EQ(panel->wheel()->scrollerIndicator()->tickCount(), 31);
  EXPECT_EQ(panel->indicatorLabel()->text(), "Off");
  EXPECT_FALSE(panel->valueLabel(Setting::Effects)->isVisible());
  EXPECT_EQ(panel->caption(Setting::Effects)->brush().color(), toQColor(HVRawColors::accent));
  EXPECT_EQ(panel->caption(Setting::Frames)->brush().color(), QColor(Qt::white));
  const auto captionCentre = [this](Setting setting) {
    return panel->caption(setting)->sceneBoundingRect().center();
  };
  EXPECT_NEAR(panel->highlight()->sceneBoundingRect().center().x(), captionCentre(Setting::Effects).x(), 0.5);
  EXPECT_EQ(readout->currentState(), ViewState::showing);
  EXPECT_EQ(readout->geometry(), kReadoutNarrow);
  EXPECT_DOUBLE_EQ(readout->cornerRadius(), 10);
  EXPECT_DOUBLE_EQ(readout->opacity(), 1);

  // Another column while open: its setting, without the effect buttons.
  panel->wheel()->showStep(20);  // where the effects wheel was left
  click(panel->column(Setting::Frames));
  EXPECT_EQ(panel->recapViewSetting(), Setting::Frames);
  EXPECT_FALSE(panel->blurButton()->isVisible());
  EXPECT_FALSE(panel->trailButton()->isVisible());
  EXPECT_DOUBLE_EQ(panel->wheel()->sideInsets(), 20);
  EXPECT_EQ(panel->wheel()->scrollerIndicator()->tickCount(), 199);
  EXPECT_DOUBLE_EQ(panel->wheel()->scrollerIndicator()->contentOffsetX(), 0);  // 30 frames: step 0
  EXPECT_EQ(panel->plan(), CapturePlan{});
  EXPECT_EQ(panel->indicatorLabel()->text(), "30");
  EXPECT_EQ(panel->currentViewState(), ViewState::showing);
  finish();
  EXPECT_NEAR(panel->highlight()->sceneBoundingRect().center().x(), captionCentre(Setting::Frames).x(), 0.5);
  EXPECT_EQ(panel->caption(Setting::Effects)->brush().color(), QColor(Qt::white));
}

struct WheelEdit {
  Setting setting;
  int step;
  const char* label;
  const char* capture;
  const char* output;
};

TEST_F(Panel, WheelEditsThePlanAndTheReadout) {
  QSignalSpy changes(panel, &RecapView::planChanged);
  // Each edit keeps the ones before it.
  // The capture time follows the labels: each frame waits its interval, then exposes as long
  // as the EFFECTS label says (the plan arithmetic of app/model).
  const WheelEdit edits[] = {
      {Setting::Frames, 0, "30", "00:00:15", "00:00:01"},       // 0.5 s a frame
      {Setting::Effects, 1, "0.5s", "00:00:30", "00:00:01"},    // 0.5 s + 0.5 s
      {Setting::Effects, 2, "1s", "00:00:45", "00:00:01"},      // 0.5 s + 1 s
      {Setting::Delay, 3, "3s", "00:02:00", "00:00:01"},        // 3 s + 1 s
      {Setting::Frames, 199, "6000", "06:40:00", "00:03:20"},   // 6000 frames at 4 s
      {Setting::Delay, 60, "60s", "101:40:00", "00:03:20"},     // at 61 s
      {Setting::Effects, 31, "30s", "150:00:00", "00:03:20"},   // at 90 s: hours not capped
  };
  open(Setting::Frames);
  for (const auto& edit : edits) {
    SCOPED_TRACE(edit.label);
    if (panel->recapViewSetting() != edit.setting) click(panel->column(edit.setting));
    turnWheelTo(edit.step);
    EXPECT_EQ(panel->indicatorLabel()->text(), edit.label);
    EXPECT_EQ(readout->captureText(), edit.capture);
    EXPECT_EQ(readout->outputText(), edit.output);
  }
  EXPECT_EQ(panel->plan().nframes, 6000);
  EXPECT_EQ(panel->plan().delay, 60);
  EXPECT_EQ(panel->plan().longExposureTime, 31);
  EXPECT_EQ(changes.size(), 6);  // the first edit left the plan as it was

  // Back on a column, the wheel shows that setting's value.
  click(panel->column(Setting::Frames));
  EXPECT_EQ(panel->wheel()->distanceDiscrete(), 199);

  // Closed, the columns sum up the plan.
  panel->setViewState(ViewState::hidden);
  finish();
  EXPECT_EQ(text(Setting::Frames), "6000");
  EXPECT_EQ(text(Setting::Delay), "60s");
  EXPECT_EQ(text(Setting::Effects), "30s");
  for (Setting setting : {Setting::Frames, Setting::Delay, Setting::Effects}) {
    EXPECT_TRUE(panel->valueLabel(setting)->isVisible());
    EXPECT_EQ(panel->caption(setting)->brush().color(), QColor(Qt::white));
  }
  EXPECT_FALSE(panel->wheel()->isVisible());
  EXPECT_FALSE(panel->isExpanded());
  EXPECT_EQ(panel->geometry(), kPanelRest);
}

TEST_F(Panel, DraggingTheWheelPlaysTheHapticAndEditsThePlan) {
  open(Setting::Delay);
  double now = 0;
  panel->wheel()->scrollerIndicator()->setClock([&now] { return now; });
  const QPointF middle = panel->wheel()->rect().center();
  QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, viewPoint(panel->wheel(), middle));
  QTest::mouseMove(view.viewport(), viewPoint(panel->wheel(), middle - QPointF(52, 0)));
  now += 0.5;  // held still, then lifted
  QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier,
                      viewPoint(panel->wheel(), middle - QPointF(52, 0)));
  finish();
  EXPECT_EQ(panel->plan().delay, 5);
  EXPECT_EQ(panel->indicatorLabel()->text(), "5s");
  EXPECT_EQ(feedback.count(), 1);
}

TEST_F(Panel, EffectButtonsSwapTheStackingEffect) {
  open(Setting::Effects);
  QSignalSpy changes(panel, &RecapView::planChanged);
  click(panel->trailButton());
  EXPECT_EQ(panel->plan().slowShutterMode, SlowShutterMode::lightTrails);
  EXPECT_TRUE(panel->trailButton()->isSelected());
  EXPECT_FALSE(panel->blurButton()->isSelected());
  EXPECT_EQ(panel->trailButton()->currentImage(), "trailSelected");
  EXPECT_EQ(panel->blurButton()->currentImage(), "blurUnselected");
  panel->selectTrailing();  // already selected: nothing
  EXPECT_EQ(changes.size(), 1);
  click(panel->blurButton());
  EXPECT_EQ(panel->plan().slowShutterMode, SlowShutterMode::motionBlur);
  EXPECT_TRUE(panel->blurButton()->isSelected());
  EXPECT_FALSE(panel->trailButton()->isSelected());
  EXPECT_EQ(changes.size(), 2);
}

struct Progress {
  std::int64_t count;
  std::int64_t total;
  const char* countText;
  const char* totalText;
};

TEST_F(Panel, ProgressArrivesFromAnyThreadPaddedToFourDigits) {
  const Progress cases[] = {{7, 30, "0007", "0030"}, {6000, 6000, "6000", "6000"}, {123456, 999999, "123456", "999999"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.countText);
    std::thread worker([&] { panel->updateProgress(c.count, c.total); });
    worker.join();
    EXPECT_TRUE(testing::runEventsUntil([&] {
      return panel->countLabel()->text() == c.countText && panel->totalLabel()->text() == c.totalText;
    }));
  }
}

TEST_F(Panel, RecordingShowsTheCountersAndIgnoresColumnTaps) {
  panel->setViewState(ViewState::recording);
  finish();
  EXPECT_EQ(panel->currentViewState(), ViewState::recording);
  EXPECT_DOUBLE_EQ(panel->opacity(), 1);
  EXPECT_EQ(panel->geometry(), kPanelRest);
  for (QGraphicsItem* shown : std::initializer_list<QGraphicsItem*>{panel->countLabel(), panel->totalLabel(),
                                                                    panel->counterDot(), panel->caption(Setting::Frames)}) {
    EXPECT_TRUE(shown->isVisible());
  }
  for (Setting setting : {Setting::Delay, Setting::Effects}) {
    EXPECT_FALSE(panel->caption(setting)->isVisible());
    EXPECT_FALSE(panel->valueLabel(setting)->isVisible());
  }
  EXPECT_FALSE(panel->valueLabel(Setting::Frames)->isVisible());
  // The counters sit right of FRAMES, the dot between them.
  const QRectF count = panel->countLabel()->sceneBoundingRect();
  const QRectF dot = panel->counterDot()->sceneBoundingRect();
  EXPECT_GT(count.left(), panel->caption(Setting::Frames)->sceneBoundingRect().right());
  EXPECT_GT(dot.left(), count.right());
  EXPECT_LT(dot.right(), panel->totalLabel()->sceneBoundingRect().left());

  for (Setting setting : {Setting::Frames, Setting::Delay, Setting::Effects}) {
    panel->selectSetting(setting);
    finish();
  }
  click(panel);
  finish();
  EXPECT_EQ(panel->currentViewState(), ViewState::recording);
  EXPECT_EQ(panel->recapViewSetting(), Setting::Frames);
  EXPECT_FALSE(button->isSelected());
  EXPECT_EQ(readout->currentState(), ViewState::hidden);

  // Stopping brings the summary back.
  panel->setViewState(ViewState::hidden);
  finish();
  EXPECT_EQ(panel->currentViewState(), ViewState::hidden);
  EXPECT_DOUBLE_EQ(panel->opacity(), 0.6);
  EXPECT_FALSE(panel->countLabel()->isVisible());
  EXPECT_TRUE(panel->valueLabel(Setting::Frames)->isVisible());
  EXPECT_TRUE(panel->caption(Setting::Effects)->isVisible());
}

TEST_F(Panel, StartingARecordingWithTheEditorOpenClosesItFirst) {
  open(Setting::Delay);
  int runs = 0;
  panel->setViewState(ViewState::recording, counting(runs));
  panel->tick(0.1);
  EXPECT_EQ(panel->currentViewState(), ViewState::showing);
  EXPECT_LT(panel->geometry().width(), kPanelOpen.width());
  EXPECT_GT(panel->geometry().width(), kPanelRest.width());
  panel->tick(0.11);  // the editor has closed; the counters are still to come
  EXPECT_EQ(panel->currentViewState(), ViewState::hidden);
  EXPECT_FALSE(panel->isExpanded());
  EXPECT_EQ(panel->geometry(), kPanelRest);
  EXPECT_LT(panel->countLabel()->opacity(), 1);
  EXPECT_EQ(runs, 0);
  finish();
  EXPECT_EQ(panel->currentViewState(), ViewState::recording);
  EXPECT_DOUBLE_EQ(panel->countLabel()->opacity(), 1);
  EXPECT_FALSE(panel->wheel()->isVisible());
  EXPECT_FALSE(panel->blurButton()->isVisible());
  EXPECT_EQ(runs, 1);
}

TEST_F(Panel, NewRestingRectangleKeepsTheExpansion) {
  panel->setViewState(ViewState::showing);
  panel->tick(0.1);  // half grown
  const QRectF rest(100, 300, 300, 70);
  panel->setRestingGeometry(rest);
  EXPECT_GT(panel->geometry().width(), 300);
  EXPECT_LT(panel->geometry().width(), 360);
  EXPECT_DOUBLE_EQ(panel->geometry().bottom(), rest.bottom());
  finish();
  EXPECT_EQ(panel->geometry(), QRectF(70, 250, 360, 120));
  panel->setRestingGeometry(kPanelRest);
  EXPECT_EQ(panel->geometry(), kPanelOpen);

  readout->setViewState(ViewState::showing);
  finish();
  readout->setRestingGeometry(QRectF(0, 700, 600, 40), 600);
  EXPECT_EQ(readout->geometry(), QRectF(120, 700, 360, 40));
}

// Each step: a target for the panel, then how far the animation runs before the next step.
struct Call {
  ViewState target;
  double secondsAfter;
};

struct Interleaving {
  const char* name;
  std::vector<Call> calls;
  ViewState finalState;
  bool expanded;
};

TEST_F(Panel, CallsDuringATransitionFinishItFirstAndRunEveryCompletionOnce) {
  const Interleaving cases[] = {
      {"open, then recording before the open ends", {{ViewState::showing, 0.1}, {ViewState::recording, 0}},
       ViewState::recording, false},
      {"recording, then hidden before it is in place", {{ViewState::recording, 0.05}, {ViewState::hidden, 0}},
       ViewState::hidden, false},
      {"close, then open quickly",
       {{ViewState::showing, 1}, {ViewState::hidden, 0.05}, {ViewState::showing, 0}},
       ViewState::showing, true},
      {"open twice", {{ViewState::showing, 0.01}, {ViewState::showing, 0}}, ViewState::showing, true},
      {"during the fade-in after opening", {{ViewState::showing, 0.3}, {ViewState::hidden, 0.1}},
       ViewState::hidden, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> runs(c.calls.size(), 0);
    for (std::size_t i = 0; i < c.calls.size(); ++i) {
      panel->setViewState(c.calls[i].target, counting(runs[i]));
      // Every earlier change is complete by now.
      for (std::size_t earlier = 0; earlier < i; ++earlier) EXPECT_EQ(runs[earlier], 1) << earlier;
      panel->tick(c.calls[i].secondsAfter);
    }
    finish();
    EXPECT_EQ(panel->currentViewState(), c.finalState);
    EXPECT_EQ(panel->isExpanded(), c.expanded);
    EXPECT_EQ(panel->geometry(), c.expanded ? kPanelOpen : kPanelRest);
    for (int n : runs) EXPECT_EQ(n, 1);
    // Back to the start for the next case.
    panel->setViewState(ViewState::hidden);
    if (panel->currentViewState() == ViewState::recording) panel->finishAnimations();
    finish();
    ASSERT_EQ(panel->currentViewState(), ViewState::hidden);
  }
}

TEST_F(Panel, AButtonDisabledUntilTheCompletionIsNeverLeftDisabled) {
  // As the camera screen drives the time-lapse button: disabled, re-enabled by the completion;
  // each call here comes before the change it follows has ended.
  for (ViewState target : {ViewState::showing, ViewState::hidden, ViewState::showing}) {
    button->setTouchable(false);
    panel->setViewState(target, [this] { button->setTouchable(true); });
    panel->tick(0.05);
  }
  finish();
  EXPECT_TRUE(button->isTouchable());
  EXPECT_EQ(panel->currentViewState(), ViewState::showing);

  // A completion that starts the next change itself.
  int closed = 0;
  panel->setViewState(ViewState::hidden, [&] { panel->setViewState(ViewState::showing, counting(closed)); });
  finish();
  EXPECT_EQ(panel->currentViewState(), ViewState::showing);
  EXPECT_EQ(closed, 1);

  // Nothing to do still completes.
  int unchanged = 0;
  panel->setViewState(ViewState::showing, counting(unchanged));
  EXPECT_EQ(unchanged, 1);
}

TEST_F(Panel, LinksAreWeak) {
  delete button;
  delete readout;
  panel->selectSetting(Setting::Delay);
  finish();
  EXPECT_EQ(panel->currentViewState(), ViewState::showing);
  EXPECT_EQ(panel->timeLapseButton(), nullptr);
  EXPECT_EQ(panel->captureView(), nullptr);
  turnWheelTo(4);
  EXPECT_EQ(panel->plan().delay, 4);
}

struct ReadoutStep {
  ViewState target;
  ViewState state;
  bool narrowed;
  qreal alpha;
};

TEST_F(Panel, ReadoutNarrowsBesideTheEditorInPortraitOnly) {
  const ReadoutStep portrait[] = {{ViewState::showing, ViewState::showing, true, 1},
                                  {ViewState::recording, ViewState::recording, true, 0.6},
                                  {ViewState::hidden, ViewState::hidden, false, 0.6},
                                  {ViewState::recording, ViewState::recording, true, 0.6},
                                  {ViewState::showing, ViewState::hidden, false, 0.6}};
  const ReadoutStep landscape[] = {{ViewState::recording, ViewState::hidden, false, 0.6},  // no recording look
                                   {ViewState::showing, ViewState::showing, false, 1},
                                   {ViewState::recording, ViewState::recording, false, 0.6},
                                   {ViewState::hidden, ViewState::hidden, false, 0.6}};
  const std::pair<DeviceOrientation, const ReadoutStep*> runs[] = {{DeviceOrientation::portrait, portrait},
                                                                   {DeviceOrientation::landscapeLeft, landscape}};
  const std::size_t lengths[] = {std::size(portrait), std::size(landscape)};
  for (std::size_t r = 0; r < 2; ++r) {
    readout->setDeviceOrientation(runs[r].first);
    for (std::size_t i = 0; i < lengths[r]; ++i) {
      const ReadoutStep& step = runs[r].second[i];
      SCOPED_TRACE(::testing::Message() << "orientation " << static_cast<int>(runs[r].first) << " step " << i);
      int done = 0;
      readout->setViewState(step.target, counting(done));
      finish();
      EXPECT_EQ(done, 1);
      EXPECT_EQ(readout->currentState(), step.state);
      EXPECT_EQ(readout->geometry(), step.narrowed ? kReadoutNarrow : kReadoutRest);
      EXPECT_DOUBLE_EQ(readout->cornerRadius(), step.narrowed ? 10 : 0);
      EXPECT_DOUBLE_EQ(readout->opacity(), step.alpha);
    }
  }

  // Turned back before it finished: the first change completes, then the second.
  readout->setDeviceOrientation(DeviceOrientation::portrait);
  int shown = 0;
  int hidden = 0;
  readout->setViewState(ViewState::showing, counting(shown));
  readout->tick(0.1);
  readout->setViewState(ViewState::hidden, counting(hidden));
  EXPECT_EQ(shown, 1);
  finish();
  EXPECT_EQ(hidden, 1);
  EXPECT_EQ(readout->geometry(), kReadoutRest);
  EXPECT_EQ(readout->backgroundColor(), toQColor(HVRawColors::surface));
}

}  // namespace
}  // namespace tempello
