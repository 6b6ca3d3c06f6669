// The camera screen in windows of other sizes and shapes than a phone's.
#include "app/camera/HVDelayView.h"
#include "app/camera/HVMetalView.h"
#include "app/controls/HVBottomBar.h"
#include "app/controls/HVMenuBar.h"
#include "app/controls/HVStackView.h"
#include "app/controls/HVTopBar.h"
#include "tests/app/camera/CameraScreenFixture.h"

#include <QTest>

#include <string>

namespace tempello {
namespace {

using CameraScreenResize = testing::CameraScreenFixture;

// The part of the window `item` covers, in the viewport's coordinates.
QRectF onScreen(const ViewController& screen, const QGraphicsWidget& item) {
  return screen.viewportTransform().mapRect(item.mapRectToScene(item.rect()));
}

TEST_F(CameraScreenResize, TheShutterStaysInsideTheWindowAndTakesTaps) {
  // The self-timer makes a tap on the shutter visible (a countdown) without a capture.
  screen->didTapTimer();
  const QSize windows[] = {{1280, 800}, {800, 800}, {2560, 1440}, {480, 320}, {320, 480}, {1440, 2560}, {393, 852}};
  for (const QSize window : windows) {
    SCOPED_TRACE(std::to_string(window.width()) + "x" + std::to_string(window.height()));
    screen->resize(window);
    QCoreApplication::processEvents();
    ASSERT_EQ(screen->viewport()->size(), window);
    const QRectF viewport(screen->viewport()->rect());

    HVButton& shutter = *screen->bottomBar()->shutterButton();
    const QRectF shutterArea = onScreen(*screen, shutter);
    EXPECT_TRUE(viewport.contains(shutterArea)) << shutterArea.x() << "," << shutterArea.y();
    EXPECT_GE(shutterArea.height(), 44);
    for (const QGraphicsWidget* bar : std::initializer_list<const QGraphicsWidget*>{
             screen->topBar(), screen->menuBar(), screen->bottomBar(), screen->preview()}) {
      EXPECT_TRUE(viewport.contains(onScreen(*screen, *bar)));
    }

    // The bars follow the same window as the layout: a small one hides the lens
    // switch, the resolution toggle and the overlay toggles.
    const CameraScreenGeometry geometry = screen->geometry();
    EXPECT_EQ(screen->preview()->geometry(), geometry.preview);
    EXPECT_EQ(screen->bottomBar()->resolutionButton()->isVisible(), !geometry.smallScreen);
    EXPECT_EQ(screen->bottomBar()->switchCameraButtton()->isVisible(), !geometry.smallScreen);
    EXPECT_EQ(screen->stackView()->histoButton()->isVisible(), !geometry.smallScreen);

    // Nothing lies over the shutter: a click on it starts the countdown, a second cancels it.
    QTest::mouseClick(screen->viewport(), Qt::LeftButton, Qt::NoModifier, shutterArea.center().toPoint());
    EXPECT_TRUE(screen->delayView()->isVisible());
    QTest::mouseClick(screen->viewport(), Qt::LeftButton, Qt::NoModifier, shutterArea.center().toPoint());
    EXPECT_FALSE(screen->delayView()->isVisible());
  }
  EXPECT_FALSE(screen->recorder().isRecording());
}

}  // namespace
}  // namespace tempello
