// The viewfinder aids on the camera screen: the overlay toggles, the histogram
// in the readout's place, and the screen turning with the device.
#include "app/camera/HVDelayView.h"
#include "app/camera/HVFinderView.h"
#include "app/camera/Tiltmeter.h"
#include "app/kit/Colors.h"
#include "app/camera/HVMetalView.h"
#include "app/camera/ViewController.h"
#include "app/controls/CaptureView.h"
#include "app/controls/HVBottomBar.h"
#include "app/controls/HVHistogramView.h"
#include "app/controls/HVStackView.h"
#include "app/controls/HVTopBar.h"
#include "app/controls/RecapView.h"
#include "tests/app/camera/CameraScreenFixture.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace tempello {
namespace {

using tempello::testing::runEventsUntil;

class AidsScreenTest : public tempello::testing::CameraScreenFixture {
 protected:
  HVStackView& toggles() { return *screen->stackView(); }
  bool previewShowsPictures(std::int64_t more) {
    const std::int64_t wanted = screen->preview()->picturesShown() + more;
    return runEventsUntil([&] { return screen->preview()->picturesShown() >= wanted; });
  }
};

TEST_F(AidsScreenTest, TheOverlayTogglesSwitchTheirOverlaysAndTheCameraGoesOn) {
  screen->didTapFocusPeaking();
  screen->didTapZebra();
  EXPECT_TRUE(toggles().fpButton()->isSelected());
  EXPECT_TRUE(toggles().zsButton()->isSelected());
  EXPECT_TRUE(screen->engine().aids().isFocusPeakingShowing());
  EXPECT_TRUE(screen->engine().aids().isHighlightShowing());
  EXPECT_TRUE(previewShowsPictures(3));

  screen->didTapFocusPeaking();
  EXPECT_FALSE(toggles().fpButton()->isSelected());
  EXPECT_FALSE(screen->engine().aids().isFocusPeakingShowing());
  EXPECT_TRUE(screen->engine().aids().isHighlightShowing());
}

// A small window hides the toggles, but not one whose overlay is on: turned
// on in a large window, peaking can still be turned off in a small one.
TEST_F(AidsScreenTest, ASmallWindowKeepsTheToggleOfAnOverlayThatIsOn) {
  screen->didTapFocusPeaking();
  screen->resize(320, 480);
  ASSERT_TRUE(screen->geometry().smallScreen);
  EXPECT_TRUE(toggles().fpButton()->isVisible());
  EXPECT_FALSE(toggles().zsButton()->isVisible());
  EXPECT_FALSE(toggles().histoButton()->isVisible());

  screen->didTapFocusPeaking();
  EXPECT_FALSE(screen->engine().aids().isFocusPeakingShowing());
  EXPECT_FALSE(toggles().fpButton()->isVisible());
}

TEST_F(AidsScreenTest, TheHistogramTakesTheReadoutsPlaceAndCountsEveryPixel) {
  ASSERT_FALSE(screen->histogramView()->isVisible());
  ASSERT_TRUE(screen->captureView()->isVisible());
  screen->didTapHisto();
  EXPECT_TRUE(toggles().histoButton()->isSelected());
  EXPECT_TRUE(screen->histogramView()->isVisible());
  EXPECT_FALSE(screen->captureView()->isVisible());

  const auto pixelsCounted = [&] {
    const auto& green = screen->histogramView()->histoData().green;
    return std::accumulate(green.begin(), green.end(), std::uint64_t{0});
  };
  ASSERT_TRUE(runEventsUntil([&] { return pixelsCounted() > 0; }));
  const capture::Dimensions frame = screen->session().videoDevice()->activeFormat().dimensions;
  EXPECT_EQ(pixelsCounted(), static_cast<std::uint64_t>(frame.width) * frame.height);

  screen->didTapHisto();
  EXPECT_FALSE(screen->histogramView()->isVisible());
  EXPECT_TRUE(screen->captureView()->isVisible());
}

TEST_F(AidsScreenTest, WithoutTheOverlaysKernelsTheirTogglesAreDisabledAndTheCameraGoesOn) {
  open("/nonexistent/default.so");
  screen->didTapFocusPeaking();
  screen->didTapZebra();
  for (HVButton* toggle : {toggles().fpButton(), toggles().zsButton()}) {
    EXPECT_FALSE(toggle->isSelected());
    EXPECT_FALSE(toggle->isTouchable());
  }
  EXPECT_FALSE(screen->engine().aids().isFocusPeakingShowing());
  EXPECT_FALSE(screen->engine().aids().isHighlightShowing());
  EXPECT_TRUE(toggles().histoButton()->isTouchable());
  EXPECT_TRUE(previewShowsPictures(3));
}

TEST_F(AidsScreenTest, IconsHistogramAndPanelsTurnWithTheDeviceAndComeBack) {
  screen->didTapHisto();
  const QRectF preview = screen->preview()->geometry();
  screen->deviceDidRotate(DeviceOrientation::landscapeLeft);
  screen->finishAnimations();
  EXPECT_EQ(screen->deviceOrientation(), DeviceOrientation::landscapeLeft);
  // The icons turn in 0.3 s of their own.
  ASSERT_TRUE(runEventsUntil([&] { return toggles().zsButton()->iconRotation() == 90; }));
  for (HVTopBarItem* item : screen->topBar()->allViews()) EXPECT_EQ(item->iconRotation(), 90);
  EXPECT_EQ(screen->bottomBar()->timeLapseButton()->iconRotation(), 90);
  EXPECT_EQ(toggles().fpButton()->iconRotation(), 90);
  // The histogram stands along the preview's right side, the setup panel along its left.
  const QRectF histogram = screen->histogramView()->sceneBoundingRect();
  EXPECT_NEAR(histogram.width(), 60, 1e-6);
  EXPECT_NEAR(histogram.right(), preview.right() - 20, 1e-6);
  EXPECT_NEAR(histogram.center().y(), preview.center().y(), 1e-6);
  const QRectF panel = screen->recapView()->sceneBoundingRect();
  EXPECT_NEAR(panel.left(), preview.left() + 20, 1e-6);

  // Upside down changes nothing; portrait turns everything back.
  screen->deviceDidRotate(DeviceOrientation::portraitUpsideDown);
  screen->finishAnimations();
  EXPECT_EQ(screen->topBar()->timerView()->iconRotation(), 90);
  screen->deviceDidRotate(DeviceOrientation::portrait);
  screen->finishAnimations();
  EXPECT_TRUE(runEventsUntil([&] { return screen->topBar()->timerView()->iconRotation() == 0; }));
  EXPECT_EQ(screen->histogramView()->sceneBoundingRect(), screen->geometry().histogramView);
  EXPECT_EQ(screen->recapView()->sceneBoundingRect(), screen->geometry().recapView);
}

TEST_F(AidsScreenTest, TheLevelFollowsTheDevicesTiltAndTheDeviceTurnsTheScreen) {
  screen->didTapTiltmeter();
  EXPECT_TRUE(screen->tiltmeter().isOn());
  EXPECT_TRUE(screen->finderView()->isVisible());
  EXPECT_TRUE(screen->topBar()->tiltView()->isOn());
  // Centred on the preview.
  EXPECT_EQ(screen->finderView()->sceneBoundingRect().center(), screen->preview()->geometry().center());

  // Held upright: level, in the accent colour.
  motion.setGravity({0, -1, 0});
  ASSERT_TRUE(runEventsUntil([&] { return screen->finderView()->feedbackCount() > 0; }));
  EXPECT_EQ(screen->finderView()->movingShapeLayer()->pen().color(), toQColor(HVRawColors::accent));
  // Tilted by 10 degrees: white, and the line turned with the device.
  motion.setGravity({std::sin(0.1745), -std::cos(0.1745), 0});
  ASSERT_TRUE(runEventsUntil([&] { return screen->finderView()->feedbackCount() == 0; }));
  EXPECT_EQ(screen->finderView()->movingShapeLayer()->pen().color(), QColor(Qt::white));

  screen->didTapTiltmeter();
  EXPECT_FALSE(screen->tiltmeter().isOn());
  EXPECT_FALSE(screen->finderView()->isVisible());
  EXPECT_FALSE(motion.isActive());

  // The device's own turn reaches the screen.
  motion.setOrientation(DeviceOrientation::landscapeRight);
  EXPECT_EQ(screen->deviceOrientation(), DeviceOrientation::landscapeRight);
}

}  // namespace
}  // namespace tempello
