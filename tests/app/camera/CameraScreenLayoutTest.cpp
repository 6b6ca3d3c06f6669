#include "app/camera/CameraScreenLayout.h"

#include "app/controls/HVBottomBar.h"

#include <QGraphicsScene>
#include <gtest/gtest.h>

#include <string>

namespace tempello {
namespace {

struct Placement {
  const char* name;
  QSizeF screen;
  VideoFormaSelected format;
  LayoutStage stage;
  double previewTop, previewHeight, menuTop, bottomBarBottom, stackTop;
};

// 393 × 852 is a large screen, 375 × 667 a small one (its longer side is at
// most 736 points). The safe area starts at 0.
const Placement kPlacements[] = {
    // At load the large screen puts the 4:3 preview under the top bar and the
    // menu bar under the preview.
    {"large full resolution at load", {393, 852}, VideoFormaSelected::fullRes, LayoutStage::atLoad, 40, 524, 564, 828, 624},
    // The small screen puts the preview at the top, behind the top bar, and
    // the menu bar over the preview's bottom.
    {"small full resolution at load", {375, 667}, VideoFormaSelected::fullRes, LayoutStage::atLoad, 0, 500, 450, 643, 510},
    // After a toggle back to full resolution even the small screen starts the
    // preview under the top bar.
    {"small full resolution after a toggle", {375, 667}, VideoFormaSelected::fullRes, LayoutStage::afterFormatToggle,
     40, 500, 540, 643, 600},
    {"large full resolution after a toggle", {393, 852}, VideoFormaSelected::fullRes, LayoutStage::afterFormatToggle,
     40, 524, 564, 828, 624},
    // Cine 4K: 16:9 from the safe area's top, the menu bar over its bottom;
    // after a toggle the bottom bar ends 16 points from the bottom and the
    // toggles sit above the open setup panel: over the menu bar the raised
    // wheel (45), the readout (50), a gap (20), the panel open (60 + 50), a
    // gap (10) and the toggles (50).
    {"large cine 4K after a toggle", {393, 852}, VideoFormaSelected::cine4k, LayoutStage::afterFormatToggle, 0,
     393 * 16.0 / 9.0, 393 * 16.0 / 9.0 - 50, 836, 393 * 16.0 / 9.0 - 50 - 45 - 50 - 20 - 110 - 10 - 50},
    {"large cine 4K at load", {393, 852}, VideoFormaSelected::cine4k, LayoutStage::atLoad, 0, 393 * 16.0 / 9.0,
     393 * 16.0 / 9.0 - 50, 828, 393 * 16.0 / 9.0 + 10},
};

TEST(CameraScreenLayout, PlacesTheViewsForEachScreenFormatAndStage) {
  for (const Placement& p : kPlacements) {
    SCOPED_TRACE(p.name);
    const CameraScreenGeometry g = cameraScreenGeometry(p.screen, 0, p.format, p.stage);
    EXPECT_EQ(g.topBar, QRectF(0, 0, p.screen.width(), 40));
    EXPECT_DOUBLE_EQ(g.preview.top(), p.previewTop);
    EXPECT_DOUBLE_EQ(g.preview.height(), p.previewHeight);
    EXPECT_DOUBLE_EQ(g.preview.width(), p.screen.width());
    EXPECT_DOUBLE_EQ(g.menuBar.top(), p.menuTop);
    EXPECT_DOUBLE_EQ(g.menuBar.height(), 50);
    EXPECT_DOUBLE_EQ(g.bottomBar.top(), g.menuBar.bottom());
    EXPECT_DOUBLE_EQ(g.bottomBar.bottom(), p.bottomBarBottom);
    EXPECT_DOUBLE_EQ(g.stackView.top(), p.stackTop);
    EXPECT_EQ(g.stackView.size(), QSizeF(200, 50));
    EXPECT_DOUBLE_EQ(g.stackView.center().x(), p.screen.width() / 2);
    EXPECT_EQ(g.delayView.size(), QSizeF(100, 100));
    EXPECT_EQ(g.delayView.center(), g.preview.center());
    // The wheel hides behind the menu bar and rises onto its top; the readout
    // stands on the raised wheel and the panel 20 points above the readout.
    EXPECT_EQ(g.wheelLowered, QRectF(0, g.menuBar.bottom() - 45, p.screen.width(), 45));
    EXPECT_EQ(g.wheelRaised, QRectF(0, g.menuBar.top() - 45, p.screen.width(), 45));
    EXPECT_EQ(g.captureView, QRectF(0, g.wheelRaised.top() - 50, p.screen.width(), 50));
    EXPECT_DOUBLE_EQ(g.recapView.bottom(), g.captureView.top() - 20);
    EXPECT_DOUBLE_EQ(g.recapView.center().x(), p.screen.width() / 2);
  }
}

TEST(CameraScreenLayout, TheSafeAreaMovesTheTopBarAndEverythingHangingFromIt) {
  const CameraScreenGeometry g =
      cameraScreenGeometry({430, 932}, 47, VideoFormaSelected::fullRes, LayoutStage::atLoad);
  EXPECT_EQ(g.topBar, QRectF(0, 47, 430, 40));
  EXPECT_DOUBLE_EQ(g.preview.top(), 87);
  const CameraScreenGeometry cine =
      cameraScreenGeometry({430, 932}, 47, VideoFormaSelected::cine4k, LayoutStage::afterFormatToggle);
  EXPECT_DOUBLE_EQ(cine.preview.top(), 47);
}

// Windows from the smallest phone to a large monitor, portrait and landscape.
const QSizeF kWindows[] = {{320, 480}, {375, 667}, {393, 852}, {414, 736}, {430, 932}, {480, 320},
                           {768, 1024}, {800, 800}, {1024, 768}, {1280, 800}, {1920, 1080}, {2560, 1440},
                           {1440, 2560}, {2560, 320}, {320, 2560}};

std::string describe(QSizeF window, VideoFormaSelected format, LayoutStage stage) {
  return std::to_string(static_cast<int>(window.width())) + "x" + std::to_string(static_cast<int>(window.height())) +
         (format == VideoFormaSelected::cine4k ? " cine 4K" : " full resolution") +
         (stage == LayoutStage::atLoad ? " at load" : " after a toggle");
}

// Every window, both formats, both stages: the views stay inside the window, the
// preview keeps its portrait aspect, centred, never under the bottom bar, and the
// bottom bar holds a shutter that is still a comfortable tap.
TEST(CameraScreenLayout, EveryWindowFitsTheBarsAroundAPreviewOfTheFormatsAspect) {
  QGraphicsScene scene;
  for (const QSizeF window : kWindows) {
    for (const auto format : {VideoFormaSelected::fullRes, VideoFormaSelected::cine4k}) {
      for (const auto stage : {LayoutStage::atLoad, LayoutStage::afterFormatToggle}) {
        SCOPED_TRACE(describe(window, format, stage));
        const CameraScreenGeometry g = cameraScreenGeometry(window, 0, format, stage);
        const QRectF screen(QPointF(0, 0), window);
        for (const QRectF& view : {g.topBar, g.preview, g.menuBar, g.bottomBar, g.stackView, g.delayView,
                                   g.wheelLowered, g.wheelRaised, g.recapView, g.captureView}) {
          EXPECT_TRUE(screen.contains(view)) << view.x() << "," << view.y() << " " << view.width() << "x"
                                             << view.height();
        }
        const double aspect = format == VideoFormaSelected::cine4k ? 16.0 / 9.0 : 4.0 / 3.0;
        EXPECT_NEAR(g.preview.height() / g.preview.width(), aspect, 1e-9);
        EXPECT_DOUBLE_EQ(g.preview.center().x(), window.width() / 2);
        EXPECT_GE(g.bottomBar.top(), g.preview.bottom());
        EXPECT_DOUBLE_EQ(g.bottomBar.top(), g.menuBar.bottom());
        EXPECT_GE(g.bottomBar.height(), HVBottomBar::minimumHeight());
        EXPECT_EQ(g.delayView.center(), g.preview.center());
        if (g.preview.width() < window.width()) {
          // A preview that gave way leaves the bottom bar exactly its minimum, and the
          // toggles move up over the preview's bottom, clear of the bars.
          EXPECT_DOUBLE_EQ(g.bottomBar.height(), HVBottomBar::minimumHeight());
          EXPECT_GE(g.stackView.top(), g.preview.top());
          EXPECT_LE(g.stackView.bottom(), g.menuBar.top());
        }
        // The level stays on the preview, at its centre unless the setup panel
        // comes up that far; then above the panel, wherever there is room for it.
        if (g.preview.height() >= g.level.height()) {
          EXPECT_TRUE(g.preview.contains(g.level));
        }
        EXPECT_DOUBLE_EQ(g.level.center().x(), g.preview.center().x());
        const double freeTop = g.stackView.intersects(g.preview) ? g.stackView.bottom() : g.preview.top();
        if (g.recapView.top() - freeTop >= g.level.height()) {
          EXPECT_LE(g.level.bottom(), g.recapView.top());
          EXPECT_GE(g.level.top(), freeTop);
        }
        if (g.preview.center().y() + g.level.height() / 2 <= g.recapView.top()) {
          EXPECT_EQ(g.level.center(), g.preview.center());
        }
        // The readout's values stay on the preview, also in a landscape window.
        EXPECT_EQ(g.captureView.left(), g.preview.left());
        EXPECT_EQ(g.captureView.right(), g.preview.right());

        // The bar sized for this window, placed where the layout puts it.
        auto* bar = new HVBottomBar(g.shortSide, g.smallScreen);
        scene.addItem(bar);
        bar->setGeometry(g.bottomBar);
        const QRectF shutter = bar->mapRectToScene(bar->shutterButton()->geometry());
        EXPECT_TRUE(g.bottomBar.contains(shutter));
        EXPECT_GE(shutter.height(), 44);
        QRectF previous;
        for (const QGraphicsWidget* part : {static_cast<QGraphicsWidget*>(bar->thumbnail()),
                                            static_cast<QGraphicsWidget*>(bar->resolutionButton()),
                                            static_cast<QGraphicsWidget*>(bar->shutterButton()),
                                            static_cast<QGraphicsWidget*>(bar->timeLapseButton()),
                                            static_cast<QGraphicsWidget*>(bar->switchCameraButtton())}) {
          if (!part->isVisible()) continue;
          const QRectF placed = bar->mapRectToScene(part->geometry());
          EXPECT_TRUE(g.bottomBar.contains(placed));
          EXPECT_LE(previous.right(), placed.left()) << "parts overlap";  // from leading to trailing
          previous = placed;
        }
        delete bar;
      }
    }
  }
}

// A window that is not tall enough for a preview as wide as itself: the preview
// shrinks just enough for the bars under it and sits in the middle.
TEST(CameraScreenLayout, ALandscapeWindowCentresANarrowerPreview) {
  const CameraScreenGeometry g =
      cameraScreenGeometry({1280, 800}, 0, VideoFormaSelected::fullRes, LayoutStage::atLoad);
  // Under the top bar; under it the menu bar, the bottom bar's minimum and the 24-point inset.
  const double height = 800 - 40 - 50 - HVBottomBar::minimumHeight() - 24;
  EXPECT_EQ(g.preview, QRectF((1280 - height * 3 / 4) / 2, 40, height * 3 / 4, height));
  EXPECT_EQ(g.topBar, QRectF(0, 0, 1280, 40));
  EXPECT_EQ(g.menuBar, QRectF(0, 40 + height, 1280, 50));
  EXPECT_EQ(g.bottomBar, QRectF(0, 90 + height, 1280, HVBottomBar::minimumHeight()));
  EXPECT_DOUBLE_EQ(g.shortSide, 800);
  EXPECT_FALSE(g.smallScreen);

  // A small landscape window (its longer side at most 736 points) starts the preview
  // at the top, behind the top bar, with the menu bar over its bottom.
  const CameraScreenGeometry small =
      cameraScreenGeometry({480, 320}, 0, VideoFormaSelected::fullRes, LayoutStage::atLoad);
  EXPECT_TRUE(small.smallScreen);
  EXPECT_DOUBLE_EQ(small.shortSide, 320);
  EXPECT_DOUBLE_EQ(small.preview.top(), 0);
  EXPECT_DOUBLE_EQ(small.preview.height(), 320 - HVBottomBar::minimumHeight() - 24);
  EXPECT_DOUBLE_EQ(small.menuBar.bottom(), small.preview.bottom());
}

}  // namespace
}  // namespace tempello
