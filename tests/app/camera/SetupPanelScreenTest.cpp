// The setup panel and its readout on the camera screen: the time-lapse button
// opens and closes them, a recording turns the panel into its frame counter,
// and the shutter records the panel's plan.
#include "app/camera/HVMetalView.h"
#include "app/camera/ViewController.h"
#include "app/controls/CaptureView.h"
#include "app/controls/HVBottomBar.h"
#include "app/controls/RecapView.h"
#include "app/model/Palette.h"
#include "tests/app/camera/CameraScreenFixture.h"
#include "tests/support/EventLoop.h"

#include <QCoreApplication>
#include <QGraphicsSimpleTextItem>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

namespace tempello {
namespace {

using tempello::testing::runEventsUntil;

class SetupPanelScreenTest : public tempello::testing::CameraScreenFixture {
 protected:
  HVButton& timeLapseButton() { return *screen->bottomBar()->timeLapseButton(); }
  RecapView& panel() { return *screen->recapView(); }
  CaptureView& readout() { return *screen->captureView(); }

  // One step of a script: b taps the time-lapse button, s presses the shutter
  // (starting or stopping a recording), f lets every animation end, p lets
  // queued work run.
  void play(const std::string& script) {
    for (const char step : script) {
      switch (step) {
        case 'b':
          screen->didTapDashboardButton();
          break;
        case 's':
          screen->didTapShutterTest();
          break;
        case 'f':
          screen->finishAnimations();
          break;
        case 'p':
          QCoreApplication::processEvents();
          break;
        default:
          FAIL() << "unknown step " << step;
      }
    }
  }
};

TEST_F(SetupPanelScreenTest, TheTimeLapseButtonOpensAndClosesThePanelAndItsReadout) {
  play("b");
  EXPECT_TRUE(timeLapseButton().isSelected());
  EXPECT_FALSE(timeLapseButton().isTouchable());  // until the panel is open
  play("f");
  EXPECT_EQ(panel().currentViewState(), ViewState::showing);
  EXPECT_EQ(readout().currentState(), ViewState::showing);
  EXPECT_TRUE(timeLapseButton().isTouchable());

  play("bf");
  EXPECT_EQ(panel().currentViewState(), ViewState::hidden);
  EXPECT_EQ(readout().currentState(), ViewState::hidden);
  EXPECT_FALSE(timeLapseButton().isSelected());
  EXPECT_TRUE(timeLapseButton().isTouchable());
}

TEST_F(SetupPanelScreenTest, TheButtonBeforeTheCounterIsGoneIsIgnoredAndThenTakesTouchesAgain) {
  screen->setCapturePlan(CapturePlan{.nframes = 100, .delay = 60});
  play("sfsb");
  EXPECT_FALSE(timeLapseButton().isTouchable());
  play("pf");
  EXPECT_FALSE(screen->recorder().isRecording());
  EXPECT_EQ(panel().currentViewState(), ViewState::hidden);
  EXPECT_EQ(readout().currentState(), ViewState::hidden);
  EXPECT_FALSE(timeLapseButton().isSelected());
  EXPECT_TRUE(timeLapseButton().isTouchable());
}

// A click on a column opens the panel; a click on the time-lapse button before
// it is open (within its 0.2 s) is not taken, so the button stays selected
// over the open panel and the next click closes both.
TEST_F(SetupPanelScreenTest, TheButtonClickedWhileAColumnOpensThePanelWaitsForIt) {
  const auto click = [this](const QGraphicsWidget& item) {
    const QRectF area = screen->viewportTransform().mapRect(item.mapRectToScene(item.rect()));
    QTest::mouseClick(screen->viewport(), Qt::LeftButton, Qt::NoModifier, area.center().toPoint());
  };
  click(*panel().column(RecapViewSetting::Delay));
  ASSERT_EQ(panel().recapViewSetting(), RecapViewSetting::Delay);
  click(timeLapseButton());
  play("f");
  EXPECT_EQ(panel().currentViewState(), ViewState::showing);
  EXPECT_TRUE(timeLapseButton().isSelected());
  EXPECT_TRUE(timeLapseButton().isTouchable());

  click(timeLapseButton());
  play("f");
  EXPECT_EQ(panel().currentViewState(), ViewState::hidden);
  EXPECT_FALSE(timeLapseButton().isSelected());
}

// Taps, shutter presses and the ends of animations in the orders a user can
// make them: during a recording the panel counts and the button takes no
// touches; afterwards the panel is compact and the button takes touches again.
TEST_F(SetupPanelScreenTest, NoOrderOfTapsAndRecordingsLeavesTheTimeLapseButtonDisabled) {
  struct Script {
    const char* during;  // ends with a recording running
    const char* after;   // ends with it stopped
  };
  const Script scripts[] = {
      {"sf", "sf"},     // plain recording
      {"bsf", "sf"},    // the shutter while the panel opens
      {"bfsf", "sf"},   // the shutter with the editor open
      {"bfs", "sf"},    // ... and the close still running
      {"sbf", "sf"},    // the button while the counter comes in
      {"s", "sf"},      // stopped before the counter is in
      {"bbsf", "bsf"},  // open and close at once; the button during the recording
      {"bsp", "psfp"},  // queued work between the steps
  };
  screen->setCapturePlan(CapturePlan{.nframes = 100, .delay = 60});
  for (const Script& script : scripts) {
    SCOPED_TRACE(std::string(script.during) + " | " + script.after);
    play(script.during);
    ASSERT_TRUE(screen->recorder().isRecording());
    play("f");
    EXPECT_EQ(panel().currentViewState(), ViewState::recording);
    EXPECT_EQ(readout().currentState(), ViewState::recording);
    EXPECT_FALSE(timeLapseButton().isTouchable());
    EXPECT_FALSE(timeLapseButton().isSelected());

    play(script.after);
    ASSERT_FALSE(screen->recorder().isRecording());
    play("f");
    EXPECT_EQ(panel().currentViewState(), ViewState::hidden);
    EXPECT_EQ(readout().currentState(), ViewState::hidden);
    EXPECT_TRUE(timeLapseButton().isTouchable());
  }
}

TEST_F(SetupPanelScreenTest, TheShutterRecordsThePanelsPlanAndThePanelCountsItsFrames) {
  ASSERT_TRUE(runEventsUntil([&] { return screen->preview()->picturesShown() > 0; }));
  // Frames: the wheel's second step is 60 frames; interval: 1 second.
  panel().selectSetting(RecapViewSetting::Frames);
  screen->finishAnimations();
  panel().wheel()->scrollerIndicator()->setContentOffsetX(1 * HVDimensions::wheelStep);
  panel().selectSetting(RecapViewSetting::Delay);
  screen->finishAnimations();
  panel().wheel()->scrollerIndicator()->setContentOffsetX(1 * HVDimensions::wheelStep);
  EXPECT_EQ(screen->capturePlan(), (CapturePlan{.nframes = 60, .delay = 1}));
  EXPECT_EQ(readout().captureText(), "00:01:00");
  EXPECT_EQ(readout().outputText(), "00:00:02");

  screen->didTapShutterTest();
  ASSERT_TRUE(screen->recorder().isRecording());
  screen->finishAnimations();
  // The first frame is taken at the press, and counted once it is on disk.
  ASSERT_TRUE(runEventsUntil([&] { return panel().totalLabel()->text() == "0060"; }));
  ASSERT_TRUE(runEventsUntil([&] { return panel().countLabel()->text() == "0001"; }));
  ASSERT_TRUE(runEventsUntil([&] { return screen->recorder().timeLapseCount() >= 2; }));
  ASSERT_TRUE(runEventsUntil([&] { return panel().countLabel()->text() == "0002"; }));
  screen->didTapShutterTest();
  screen->finishAnimations();
  EXPECT_EQ(panel().currentViewState(), ViewState::hidden);
  // What the recording made is stored before the screen goes.
  ASSERT_TRUE(runEventsUntil([&] { return library->fetchVideos().count() == 1; }, std::chrono::seconds(60)));
}

}  // namespace
}  // namespace tempello
