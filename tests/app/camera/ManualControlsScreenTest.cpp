// The camera screen's manual controls as a user works them: the menu bar's
// cells, the wheel they raise, the live labels and the preview's taps.
#include "app/camera/HVFocusView.h"
#include "app/camera/HVMetalView.h"
#include "app/camera/ViewController.h"
#include "app/kit/Colors.h"
#include "app/controls/HVCameraSettingView.h"
#include "app/controls/HVIndicatorView.h"
#include "app/controls/HVMenuBar.h"
#include "tests/app/camera/CameraScreenFixture.h"
#include "tests/support/EventLoop.h"

#include <QTest>
#include <gtest/gtest.h>

namespace tempello {
namespace {

using tempello::testing::runEventsUntil;

class ManualControlsScreenTest : public tempello::testing::CameraScreenFixture {
 protected:
  capture::CaptureDevice& device() { return *screen->session().videoDevice(); }
  HVMenuBar& menu() { return *screen->menuBar(); }

  bool previewShowsPictures(std::int64_t more) {
    const std::int64_t wanted = screen->preview()->picturesShown() + more;
    return runEventsUntil([&] { return screen->preview()->picturesShown() >= wanted; });
  }
  // The wheel turned to `step`, as a drag would leave it.
  void turnWheelTo(int step) {
    screen->wheel()->scrollerIndicator()->setContentOffsetX(step * HVDimensions::wheelStep);
    screen->finishAnimations();
  }
  // Mean brightness of the picture the preview shows once the device's new
  // values have reached it.
  double previewBrightness() {
    EXPECT_TRUE(previewShowsPictures(3));
    const imaging::PixelBuffer& picture = *screen->preview()->shownPicture();
    double sum = 0;
    for (int y = 0; y < picture.height(); ++y) {
      const std::uint8_t* row = picture.data() + static_cast<std::size_t>(y) * picture.bytesPerRow();
      for (int x = 0; x < picture.width(); ++x) sum += row[4 * x] + row[4 * x + 1] + row[4 * x + 2];
    }
    return sum / (3.0 * picture.width() * picture.height());
  }
  static bool isAccent(const HVCameraSettingView* item) { return item->textColor() == toQColor(HVRawColors::accent); }
};

TEST_F(ManualControlsScreenTest, EveryMenuCellRaisesTheWheelOverTheMenuBarAndMarksItsValue) {
  const std::pair<void (ViewController::*)(), CameraSettingsSelected> cells[] = {
      {&ViewController::didTapISO, CameraSettingsSelected::iso},
      {&ViewController::didTapSS, CameraSettingsSelected::shutterSpeed},
      {&ViewController::didTapEV, CameraSettingsSelected::exposureBias},
      {&ViewController::didTapMF, CameraSettingsSelected::focus},
      {&ViewController::didTapWB, CameraSettingsSelected::whiteBalance},
  };
  ASSERT_FALSE(screen->isWheelRaised());
  EXPECT_EQ(screen->wheel()->geometry(), screen->geometry().wheelLowered);
  for (std::size_t i = 0; i < std::size(cells); ++i) {
    const auto [tap, setting] = cells[i];
    SCOPED_TRACE(static_cast<int>(setting));
    (screen.get()->*tap)();
    screen->finishAnimations();
    EXPECT_EQ(screen->cameraSettingsSelected(), setting);
    EXPECT_EQ(screen->wheel()->geometry(), screen->geometry().wheelRaised);
    const HVCameraSettingView* item = menu().allViews()[static_cast<int>(i)];
    EXPECT_TRUE(isAccent(item));
    EXPECT_NE(item->backgroundColor().alpha(), 0);
    for (const HVCameraSettingView* other : menu().allViews()) {
      if (other != item) {
        EXPECT_EQ(other->backgroundColor().alpha(), 0);
      }
    }
  }
  // Focus and white balance, 50 and 65 steps.
  EXPECT_EQ(screen->wheel()->scrollerIndicator()->tickCount(), 65);
}

TEST_F(ManualControlsScreenTest, CustomExposureAndTheExposureBiasExcludeEachOther) {
  screen->didTapISO();
  screen->didTapSS();
  EXPECT_TRUE(isAccent(menu().isoView()));
  EXPECT_TRUE(isAccent(menu().ssView()));
  EXPECT_EQ(menu().evView()->valueText(), "0.0");
  screen->didTapEV();
  EXPECT_FALSE(isAccent(menu().isoView()));
  EXPECT_FALSE(isAccent(menu().ssView()));
  EXPECT_TRUE(isAccent(menu().evView()));
}

TEST_F(ManualControlsScreenTest, TurningTheISOWheelSetsTheDeviceAndThePictureAndTheLabelFollow) {
  ASSERT_TRUE(previewShowsPictures(1));
  screen->didTapISO();
  screen->finishAnimations();
  const int lastStep = screen->wheel()->scrollerIndicator()->tickCount();
  const capture::CaptureFormat format = device().activeFormat();

  turnWheelTo(0);
  EXPECT_EQ(device().exposureMode(), capture::ExposureMode::custom);
  EXPECT_FLOAT_EQ(device().iso(), format.minISO + 4);
  const double dark = previewBrightness();
  EXPECT_EQ(menu().isoView()->valueText(), QString::number(format.minISO + 4, 'f', 0));

  turnWheelTo(lastStep);
  EXPECT_FLOAT_EQ(device().iso(), format.maxISO);
  const double bright = previewBrightness();
  EXPECT_EQ(menu().isoView()->valueText(), QString::number(format.maxISO, 'f', 0));
  EXPECT_GT(bright, dark + 20) << "the preview must visibly brighten as the ISO rises";
}

TEST_F(ManualControlsScreenTest, TheExposureBiasWheelShowsTheBiasItSet) {
  screen->didTapEV();
  screen->finishAnimations();
  turnWheelTo(45);
  EXPECT_FLOAT_EQ(device().exposureTargetBias(), 1.0f);
  EXPECT_EQ(menu().evView()->valueText(), "1.0");
}

TEST_F(ManualControlsScreenTest, ADoubleTapReturnsToAutomaticAndResetsTheBar) {
  screen->didTapISO();
  screen->finishAnimations();
  turnWheelTo(3);
  ASSERT_EQ(device().exposureMode(), capture::ExposureMode::custom);

  QTest::mouseDClick(screen->viewport(), Qt::LeftButton, {}, screen->mapFromScene(screen->preview()->geometry().center()));
  screen->finishAnimations();
  EXPECT_EQ(device().exposureMode(), capture::ExposureMode::continuousAutoExposure);
  EXPECT_EQ(device().exposurePointOfInterest(), (capture::PointOfInterest{0.5, 0.5}));
  EXPECT_EQ(device().focusMode(), capture::FocusMode::continuousAutoFocus);
  EXPECT_EQ(device().whiteBalanceMode(), capture::WhiteBalanceMode::continuousAutoWhiteBalance);
  EXPECT_EQ(menu().evView()->valueText(), "0.0");
  EXPECT_FALSE(screen->isWheelRaised());
  EXPECT_EQ(screen->wheel()->geometry(), screen->geometry().wheelLowered);
  for (const HVCameraSettingView* item : menu().allViews()) {
    EXPECT_FALSE(isAccent(item));
    EXPECT_EQ(item->backgroundColor().alpha(), 0);
  }
}

TEST_F(ManualControlsScreenTest, ATapFocusesOnThePointOfThePictureUnderIt) {
  ASSERT_TRUE(previewShowsPictures(1));
  screen->didTapMF();
  screen->finishAnimations();
  const QRectF preview = screen->preview()->geometry();
  // A quarter across and a third down the picture, clear of the setup panel.
  const QPointF tap(preview.width() * 0.25, preview.height() / 3);
  QTest::mouseClick(screen->viewport(), Qt::LeftButton, {}, screen->mapFromScene(preview.topLeft() + tap));
  // The tap counts once no second tap followed.
  ASSERT_TRUE(runEventsUntil([&] { return screen->focusView()->isVisible(); }));
  // Clicks land on whole pixels.
  const QPointF centre = screen->focusView()->geometry().center() - (preview.topLeft() + tap);
  EXPECT_LE(centre.manhattanLength(), 1);
  EXPECT_FALSE(isAccent(menu().fcView()));
  screen->finishAnimations();

  EXPECT_EQ(device().focusMode(), capture::FocusMode::autoFocus);
  EXPECT_NEAR(device().focusPointOfInterest().x, 0.25, 1 / preview.width());
  EXPECT_NEAR(device().focusPointOfInterest().y, 1.0 / 3, 1 / preview.height());
  EXPECT_FALSE(screen->focusView()->isVisible());
  EXPECT_FALSE(screen->isWheelRaised());
}

TEST_F(ManualControlsScreenTest, TheLabelsShowTheDevicesLiveValues) {
  ASSERT_TRUE(device().lockForConfiguration().ok());
  ASSERT_TRUE(device().setExposureModeCustom(1.0 / 50, std::nullopt).ok());
  ASSERT_TRUE(device().setFocusModeLocked(0.5f).ok());
  device().unlockForConfiguration();
  ASSERT_TRUE(runEventsUntil([&] { return menu().ssView()->valueText() == "1/50"; }));
  EXPECT_EQ(menu().fcView()->valueText(), "0.50");
  EXPECT_TRUE(menu().wbView()->valueText().endsWith("K"));
  EXPECT_EQ(menu().isoView()->valueText(), QString::number(device().iso(), 'f', 0));
}

}  // namespace
}  // namespace tempello
