#include "app/camera/CameraScreenLayout.h"

#include <gtest/gtest.h>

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
    // toggles sit above the hidden scroll wheel.
    {"large cine 4K after a toggle", {393, 852}, VideoFormaSelected::cine4k, LayoutStage::afterFormatToggle, 0,
     393 * 16.0 / 9.0, 393 * 16.0 / 9.0 - 50, 836, 393 * 16.0 / 9.0 - 45 - 10 - 50},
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

}  // namespace
}  // namespace tempello
