#include "app/camera/HVDelayView.h"
#include "app/camera/HVMetalView.h"
#include "app/camera/ViewController.h"

#include "app/camera/HVCameraNoticeView.h"
#include "app/controls/HVBottomBar.h"
#include "app/controls/HVIndicatorView.h"
#include "app/controls/RecapView.h"
#include "app/controls/HVTopBar.h"
#include "platform/base/Paths.h"
#include "tests/app/camera/CameraScreenFixture.h"
#include "tests/support/EventLoop.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace tempello {
namespace {

using tempello::testing::runEventsUntil;

class ViewControllerTest : public tempello::testing::CameraScreenFixture {
 protected:
  ~ViewControllerTest() override { UserDefaults::standard().setBool(false, UserDefaults::kSaveEnergyOn); }

  bool previewShowsPictures(std::int64_t more) {
    const std::int64_t wanted = screen->preview()->picturesShown() + more;
    return runEventsUntil([&] { return screen->preview()->picturesShown() >= wanted; });
  }
  bool toggleFormat() {
    screen->didTapResolutionButton();
    return runEventsUntil([&] { return !screen->session().isFormatTogglePending(); });
  }
};

TEST_F(ViewControllerTest, ShowsTheLivePreview) {
  ASSERT_TRUE(previewShowsPictures(2));
  const imaging::PixelBuffer* shown = screen->preview()->shownPicture();
  ASSERT_NE(shown, nullptr);
  // Rendered at the preview's size: the 393-point-wide 4:3 view under the top bar.
  EXPECT_EQ(screen->preview()->geometry(), QRectF(0, 40, 393, 524));
  EXPECT_EQ(shown->width(), 393);
  EXPECT_EQ(shown->height(), 524);
  EXPECT_EQ(screen->bottomBar()->switchCameraButtton()->currentImage(), "CAMERA=W");
}

// The screen may lock while the camera screen only shows the preview; it stays
// on from the shutter press (the self-timer included) until the capture ends,
// however it ends.
TEST_F(ViewControllerTest, KeepsTheScreenOnOnlyWhileACaptureIsCommanded) {
  ASSERT_TRUE(previewShowsPictures(1));
  EXPECT_FALSE(idle.isIdleTimerDisabled());

  screen->didTapTimer();  // 3 s
  screen->didTapShutterTest();
  EXPECT_TRUE(idle.isIdleTimerDisabled());  // counting down
  screen->didTapShutterTest();              // cancelled
  EXPECT_FALSE(idle.isIdleTimerDisabled());

  for (int tap = 0; tap < 3; ++tap) screen->didTapTimer();  // back to no self-timer
  screen->setCapturePlan(CapturePlan{.nframes = 100});
  screen->didTapShutterTest();
  ASSERT_TRUE(screen->recorder().isRecording());
  EXPECT_TRUE(idle.isIdleTimerDisabled());
  screen->didTapShutterTest();  // stopped by hand
  EXPECT_FALSE(idle.isIdleTimerDisabled());

  screen->setCapturePlan(CapturePlan{.nframes = 2});
  screen->didTapShutterTest();
  EXPECT_TRUE(idle.isIdleTimerDisabled());
  ASSERT_TRUE(runEventsUntil([&] { return !screen->recorder().isRecording(); }));  // ended by itself
  EXPECT_FALSE(idle.isIdleTimerDisabled());
  ASSERT_TRUE(runEventsUntil([&] { return !screen->recorder().isFinishing(); }, std::chrono::seconds(60)));
}

// The keys a desktop user tries: Space for the shutter, Escape for a raised
// wheel and then the setup panel, F11 for full screen, Ctrl+Q to close.
TEST_F(ViewControllerTest, KeysPressTheShutterClosePanelsAndTheWindow) {
  ASSERT_TRUE(previewShowsPictures(1));
  screen->setCapturePlan(CapturePlan{.nframes = 100});
  QTest::keyClick(screen.get(), Qt::Key_Space);
  EXPECT_TRUE(screen->recorder().isRecording());
  QTest::keyClick(screen.get(), Qt::Key_Space);
  EXPECT_FALSE(screen->recorder().isRecording());
  ASSERT_TRUE(runEventsUntil([&] { return !screen->recorder().isFinishing(); }, std::chrono::seconds(60)));

  screen->finishAnimations();
  screen->didTapDashboardButton();
  screen->didTapISO();
  screen->finishAnimations();
  ASSERT_EQ(screen->recapView()->currentViewState(), ViewState::showing);
  ASSERT_EQ(screen->wheel()->geometry(), screen->geometry().wheelRaised);
  QTest::keyClick(screen.get(), Qt::Key_Escape);
  screen->finishAnimations();
  EXPECT_EQ(screen->wheel()->geometry(), screen->geometry().wheelLowered);
  EXPECT_EQ(screen->recapView()->currentViewState(), ViewState::showing);
  QTest::keyClick(screen.get(), Qt::Key_Escape);
  screen->finishAnimations();
  EXPECT_EQ(screen->recapView()->currentViewState(), ViewState::hidden);

  QTest::keyClick(screen.get(), Qt::Key_F11);
  EXPECT_TRUE(screen->isFullScreen());
  QTest::keyClick(screen.get(), Qt::Key_F11);
  EXPECT_FALSE(screen->isFullScreen());
  EXPECT_EQ(screen->bottomBar()->shutterButton()->toolTip(), "Record a time-lapse (Space)");
  QTest::keyClick(screen.get(), Qt::Key_Q, Qt::ControlModifier);
  EXPECT_FALSE(screen->isVisible());
}

TEST_F(ViewControllerTest, TheLensButtonShowsTheLensInUse) {
  for (const char* icon : {"CAMERA=U", "CAMERA=T", "CAMERA=W"}) {
    screen->didTapSwitchCamera();
    EXPECT_EQ(screen->bottomBar()->switchCameraButtton()->currentImage(), icon);
  }
  screen->session().waitUntilConfigured();
  EXPECT_TRUE(previewShowsPictures(1));
}

TEST_F(ViewControllerTest, ToggleTwiceReturnsEverythingAndTheGridFollowsTheNewSize) {
  HVButton& resolution = *screen->bottomBar()->resolutionButton();
  screen->didTapGrid();
  ASSERT_TRUE(screen->preview()->isGridShown());

  screen->didTapResolutionButton();
  EXPECT_FALSE(screen->preview()->isGridShown());  // removed while the layout moves
  EXPECT_TRUE(resolution.isSelected());
  ASSERT_TRUE(runEventsUntil([&] { return !screen->session().isFormatTogglePending(); }));
  EXPECT_TRUE(screen->session().is4k());
  EXPECT_EQ(screen->preview()->geometry(), QRectF(0, 0, 393, 393 * 16.0 / 9.0));
  EXPECT_TRUE(screen->preview()->isGridShown());
  EXPECT_DOUBLE_EQ(screen->preview()->gridPath().boundingRect().height(), 393 * 16.0 / 9.0);
  EXPECT_EQ(screen->recorder().isRecording(), false);

  ASSERT_TRUE(toggleFormat());
  EXPECT_FALSE(screen->session().is4k());
  EXPECT_EQ(screen->session().videoFormatSelected(), VideoFormaSelected::fullRes);
  EXPECT_FALSE(resolution.isSelected());
  EXPECT_TRUE(resolution.isTouchable());
  EXPECT_EQ(screen->preview()->geometry(), QRectF(0, 40, 393, 524));
  EXPECT_DOUBLE_EQ(screen->preview()->gridPath().boundingRect().height(), 524);
  EXPECT_TRUE(screen->session().isRunning());
  EXPECT_TRUE(previewShowsPictures(2));
}

TEST_F(ViewControllerTest, TheCountdownShowsOnTheScreenAndASecondPressCancelsIt) {
  screen->didTapTimer();
  EXPECT_EQ(screen->topBar()->timerView()->iconName(), "timer3");
  EXPECT_TRUE(screen->topBar()->timerView()->isOn());

  screen->didTapShutterTest();
  EXPECT_TRUE(screen->delayView()->isVisible());
  EXPECT_EQ(screen->delayView()->text(), "3");
  EXPECT_TRUE(screen->bottomBar()->shutterButton()->isSelected());

  screen->didTapShutterTest();
  EXPECT_FALSE(screen->delayView()->isVisible());
  EXPECT_FALSE(screen->bottomBar()->shutterButton()->isSelected());
  EXPECT_FALSE(screen->recorder().isRecording());

  for (int tap = 0; tap < 3; ++tap) screen->didTapTimer();
  EXPECT_EQ(screen->topBar()->timerView()->iconName(), "timer0");
  EXPECT_FALSE(screen->topBar()->timerView()->isOn());
}

TEST_F(ViewControllerTest, ACaptureDimsTheScreenThenItsMovieBecomesTheThumbnail) {
  // An empty library: an empty frame, no endless spinner.
  HVThumbNail& thumbnailView = *screen->bottomBar()->thumbnail();
  ASSERT_TRUE(runEventsUntil([&] { return !thumbnailView.isLoading(); }));
  EXPECT_TRUE(thumbnailView.image().isNull());
  UserDefaults::standard().setBool(true, UserDefaults::kSaveEnergyOn);
  brightness.setBrightness(0.8);
  screen->setCapturePlan(CapturePlan{.nframes = 2});
  ASSERT_TRUE(previewShowsPictures(1));

  screen->didTapShutterTest();
  ASSERT_TRUE(screen->recorder().isRecording());
  EXPECT_TRUE(screen->bottomBar()->shutterButton()->isSelected());
  EXPECT_DOUBLE_EQ(brightness.brightness(), 0.1);
  // The format stays while the capture runs.
  screen->didTapResolutionButton();
  EXPECT_FALSE(screen->session().isFormatTogglePending());
  EXPECT_FALSE(screen->bottomBar()->resolutionButton()->isSelected());

  ASSERT_TRUE(runEventsUntil([&] { return !screen->recorder().isRecording(); }));
  EXPECT_FALSE(screen->bottomBar()->shutterButton()->isSelected());
  EXPECT_DOUBLE_EQ(brightness.brightness(), 0.8);  // restored when the capture ends

  ASSERT_TRUE(runEventsUntil([&] { return !thumbnailView.image().isNull(); }, std::chrono::seconds(60)));
  EXPECT_EQ(library->fetchVideos().count(), 1);
  // The screen says the movie is stored: it does not just look idle.
  ASSERT_TRUE(runEventsUntil([&] { return screen->movieNotice()->isVisible(); }));
  EXPECT_EQ(screen->movieNotice()->text(), "Stored 2 frames in the video library.");
  const QImage thumbnail = thumbnailView.image();
  // The first frame fitted into 200 × 200: portrait 3:4.
  EXPECT_EQ(thumbnail.height(), 200);
  EXPECT_EQ(thumbnail.width(), 150);
}

TEST_F(ViewControllerTest, ClosingDuringACaptureStoresItsMovieFirst) {
  screen->setCapturePlan(CapturePlan{.nframes = 100});
  ASSERT_TRUE(previewShowsPictures(1));
  screen->didTapShutterTest();
  ASSERT_TRUE(runEventsUntil([&] { return screen->recorder().timeLapseCount() >= 2; }));

  EXPECT_FALSE(screen->close());  // not yet: the movie is being finished
  EXPECT_TRUE(screen->isVisible());
  EXPECT_FALSE(screen->recorder().isRecording());
  EXPECT_FALSE(screen->close());  // asked again: still not before it is stored
  EXPECT_TRUE(screen->isVisible());
  ASSERT_TRUE(runEventsUntil([&] { return !screen->isVisible(); }, std::chrono::seconds(60)));
  EXPECT_EQ(library->fetchVideos().count(), 1);
}

// A capture that ended by itself is still being finished: closing waits for
// its movie too.
TEST_F(ViewControllerTest, ClosingWhileTheLastMovieIsFinishedWaitsForIt) {
  screen->setCapturePlan(CapturePlan{.nframes = 2});
  ASSERT_TRUE(previewShowsPictures(1));
  screen->didTapShutterTest();
  ASSERT_TRUE(runEventsUntil([&] { return !screen->recorder().isRecording(); }));
  ASSERT_TRUE(screen->recorder().isFinishing());
  EXPECT_FALSE(screen->close());
  EXPECT_TRUE(screen->isVisible());
  ASSERT_TRUE(runEventsUntil([&] { return !screen->isVisible(); }, std::chrono::seconds(60)));
  EXPECT_EQ(library->fetchVideos().count(), 1);
}

TEST_F(ViewControllerTest, ClosingAfterOneFrameClosesAndKeepsNothing) {
  screen->setCapturePlan(CapturePlan{.nframes = 100, .delay = 60});
  ASSERT_TRUE(previewShowsPictures(1));
  screen->didTapShutterTest();
  ASSERT_EQ(screen->recorder().timeLapseCount(), 1);

  screen->close();
  ASSERT_TRUE(runEventsUntil([&] { return !screen->isVisible(); }));
  EXPECT_FALSE(screen->recorder().isRecording());
  EXPECT_EQ(library->fetchVideos().count(), 0);
}

}  // namespace
}  // namespace tempello
