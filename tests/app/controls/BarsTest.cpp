#include <gtest/gtest.h>

#include "app/kit/Colors.h"
#include "app/controls/HVBottomBar.h"
#include "app/controls/HVMenuBar.h"
#include "app/controls/HVStackView.h"
#include "app/controls/HVTopBar.h"
#include "app/kit/ScreenMetrics.h"
#include "tests/app/controls/SceneFixture.h"

namespace tempello {
namespace {

using Bars = testing::SceneFixture;

struct BottomBarCase {
  const char* name;
  QSizeF screen;
  bool small;
  double thumbnailSide;
  bool hasLensSwitchAndResolution;
  double timeLapseCentreX;  // in the bar
};

// The bar spans the screen's width, 120 points tall.
const BottomBarCase kBottomBarCases[] = {
    // 393 wide: shutter 70 wide from 161.5 to 231.5; lens switch 44 wide ending 24 from 393.
    {"393x852", {393, 852}, false, 50, true, (231.5 + 325.0) / 2},
    {"375x667", {375, 667}, true, 375.0 * 50 / 393, false, 375 - 50},
};

TEST(ScreenMetrics, ShortSideAndSmallScreens) {
  EXPECT_EQ(screenShortSide({393, 852}), 393);
  EXPECT_EQ(screenShortSide({852, 393}), 393);
  EXPECT_FALSE(isSmallScreen({393, 852}));
  EXPECT_TRUE(isSmallScreen({375, 667}));
  EXPECT_TRUE(isSmallScreen({414, 736}));
  EXPECT_FALSE(isSmallScreen({737, 414}));
}

TEST_F(Bars, BottomBarPlacesItsPartsForTheScreen) {
  for (const auto& c : kBottomBarCases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(isSmallScreen(c.screen), c.small);
    auto* bar = add(new HVBottomBar(screenShortSide(c.screen), c.small));
    const double width = c.screen.width();
    bar->setGeometry(0, c.screen.height() - 120, width, 120);

    const QRectF shutter = bar->shutterButton()->geometry();
    EXPECT_DOUBLE_EQ(shutter.center().x(), width / 2);
    EXPECT_DOUBLE_EQ(shutter.bottom(), 100);
    const double middle = shutter.center().y();

    const QRectF thumbnail = bar->thumbnail()->geometry();
    EXPECT_DOUBLE_EQ(thumbnail.width(), c.thumbnailSide);
    EXPECT_DOUBLE_EQ(thumbnail.height(), c.thumbnailSide);
    EXPECT_DOUBLE_EQ(thumbnail.left(), 24);
    EXPECT_DOUBLE_EQ(thumbnail.center().y(), middle);

    const QRectF lensSwitch = bar->switchCameraButtton()->geometry();
    EXPECT_EQ(bar->switchCameraButtton()->isVisible(), c.hasLensSwitchAndResolution);
    EXPECT_EQ(bar->switchCameraButtton()->currentImage(), "CAMERA=W");
    EXPECT_DOUBLE_EQ(lensSwitch.right(), width - 24);
    EXPECT_DOUBLE_EQ(lensSwitch.center().y(), middle);

    EXPECT_DOUBLE_EQ(bar->leftGuide().left(), thumbnail.right());
    EXPECT_DOUBLE_EQ(bar->leftGuide().right(), shutter.left());
    EXPECT_DOUBLE_EQ(bar->rightGuide().left(), shutter.right());
    EXPECT_DOUBLE_EQ(bar->rightGuide().right(), lensSwitch.left());

    const HVButton* timeLapse = bar->timeLapseButton();
    EXPECT_DOUBLE_EQ(timeLapse->geometry().center().x(), c.timeLapseCentreX);
    EXPECT_DOUBLE_EQ(timeLapse->geometry().center().y(), middle);
    EXPECT_FALSE(timeLapse->isSelected());
    EXPECT_EQ(timeLapse->normalImage(), "TimeLapseButton");
    EXPECT_EQ(timeLapse->selectedImage(), "TimeLapseButtonSelected");
    EXPECT_EQ(bar->shutterButton()->normalImage(), "shutter_normal");
    EXPECT_EQ(bar->shutterButton()->selectedImage(), "shutter_selected");

    const HVButton* resolution = bar->resolutionButton();
    EXPECT_EQ(resolution->isVisible(), c.hasLensSwitchAndResolution);
    EXPECT_EQ(resolution->geometry().center(), bar->leftGuide().center());
    EXPECT_DOUBLE_EQ(resolution->geometry().center().y(), middle);
    EXPECT_EQ(resolution->normalImage(), "RESOLUTION=Max");
    EXPECT_EQ(resolution->selectedImage(), "RESOLUTION=4K");

    // A new size moves everything along.
    bar->resize(width, 200);
    EXPECT_DOUBLE_EQ(bar->shutterButton()->geometry().bottom(), 180);
    EXPECT_DOUBLE_EQ(bar->thumbnail()->geometry().center().y(), bar->shutterButton()->geometry().center().y());
    delete bar;
  }
}

TEST_F(Bars, BottomBarFollowsTheScreenItIsToldOf) {
  auto* bar = add(new HVBottomBar(screenShortSide({375, 667}), isSmallScreen({375, 667})));
  bar->setGeometry(0, 0, 800, 120);
  EXPECT_FALSE(bar->resolutionButton()->isVisible());
  EXPECT_FALSE(bar->switchCameraButtton()->isVisible());

  // Now an 800 × 800 window: not small, its parts drawn for an 800-point short side.
  bar->setScreen(screenShortSide({800, 800}), isSmallScreen({800, 800}));
  EXPECT_TRUE(bar->resolutionButton()->isVisible());
  EXPECT_TRUE(bar->switchCameraButtton()->isVisible());
  bar->resize(800, 400);
  EXPECT_DOUBLE_EQ(bar->shutterButton()->geometry().width(), 70 * 800 / 393.0);
  EXPECT_DOUBLE_EQ(bar->thumbnail()->geometry().width(), 50 * 800 / 393.0);
  EXPECT_DOUBLE_EQ(bar->shutterButton()->geometry().bottom(), 380);
  EXPECT_DOUBLE_EQ(bar->timeLapseButton()->geometry().center().x(), bar->rightGuide().center().x());
}

TEST_F(Bars, AShortBottomBarFitsItsPartsToItsHeight) {
  auto* bar = add(new HVBottomBar(800, false));
  bar->setGeometry(0, 0, 800, HVBottomBar::minimumHeight());
  const QRectF inside = bar->rect();
  const QRectF shutter = bar->shutterButton()->geometry();
  EXPECT_DOUBLE_EQ(shutter.height(), 44);  // still a comfortable tap
  EXPECT_DOUBLE_EQ(shutter.center().y(), inside.center().y());
  for (const QGraphicsWidget* part : std::initializer_list<const QGraphicsWidget*>{
           bar->thumbnail(), bar->shutterButton(), bar->timeLapseButton(), bar->switchCameraButtton(),
           bar->resolutionButton()}) {
    EXPECT_TRUE(inside.contains(part->geometry()));
    EXPECT_DOUBLE_EQ(part->geometry().center().y(), shutter.center().y());
  }

  // Taller: the shutter grows to its drawn size, then keeps 20 points under it.
  bar->resize(800, 300);
  EXPECT_DOUBLE_EQ(bar->shutterButton()->geometry().height(), 70 * 800 / 393.0);
  EXPECT_DOUBLE_EQ(bar->shutterButton()->geometry().bottom(), 280);
}

TEST_F(Bars, TopBarStartsWithItsFourToolsOffInEqualWidths) {
  auto* bar = add(new HVTopBar);
  bar->setGeometry(0, 0, 400, 50);
  const auto views = bar->allViews();
  const QList<HVTopBarItem*> expected{bar->timerView(), bar->tiltView(), bar->gridView(), bar->settingsView()};
  EXPECT_EQ(views, expected);
  const char* const icons[] = {"timer0", "tiltmeter", "grid", "settings"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(views[i]->iconName(), icons[i]);
    EXPECT_FALSE(views[i]->isOn());
    EXPECT_EQ(views[i]->geometry(), QRectF(i * 100, 0, 100, 50));
  }
  const QImage image = render(bar);
  EXPECT_EQ(QColor(image.pixel(200, 0)), toQColor(HVRawColors::deepBackground));
  EXPECT_EQ(QColor(image.pixel(2, 25)), toQColor(HVRawColors::background));
}

// Counts the pixels of `image` of exactly `color`.
int pixelsOf(const QImage& image, QColor color) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += QColor(image.pixel(x, y)) == color;
  }
  return count;
}

TEST_F(Bars, TopBarItemOnIsATintedIconOverTranslucentGrey) {
  auto* item = add(new HVTopBarItem("timer0"));
  item->setGeometry(0, 0, 100, 50);
  const QColor accent = toQColor(HVRawColors::accent);
  EXPECT_EQ(item->backgroundColor().alpha(), 0);
  EXPECT_FALSE(item->iconTint());
  const QImage off = render(item);
  EXPECT_EQ(pixelsOf(off, accent), 0);
  EXPECT_GT(pixelsOf(off, Qt::white), 0);

  item->setIcon("timer10", true);
  EXPECT_EQ(item->iconName(), "timer10");
  EXPECT_TRUE(item->isOn());
  EXPECT_NEAR(item->backgroundColor().alphaF(), 0.5, 0.001);
  EXPECT_EQ(item->iconTint(), accent);
  const QImage on = render(item);
  EXPECT_GT(pixelsOf(on, accent), 0);
  EXPECT_EQ(pixelsOf(on, Qt::white), 0);
  // Grey at half strength over the black the test paints on.
  EXPECT_NEAR(qRed(on.pixel(10, 25)), 255 / 6, 2);

  item->setIcon("timer0", false);
  EXPECT_EQ(render(item), off);
}

TEST_F(Bars, MenuBarCellsShowTheirNamesAndZeroInEqualWidths) {
  auto* bar = add(new HVMenuBar);
  bar->setGeometry(0, 0, 400, 45);
  const auto views = bar->allViews();
  const QList<HVCameraSettingView*> expected{bar->isoView(), bar->ssView(), bar->evView(), bar->fcView(),
                                             bar->wbView()};
  EXPECT_EQ(views, expected);
  const char* const names[] = {"ISO", "SS", "EV", "MF", "WB"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(views[i]->id(), names[i]);
    EXPECT_EQ(views[i]->nameText(), names[i]);
    EXPECT_EQ(views[i]->valueText(), "0.0");
    EXPECT_EQ(views[i]->textColor(), QColor(Qt::white));
    EXPECT_EQ(views[i]->geometry(), QRectF(i * 80, 0, 80, 45));
  }
  EXPECT_EQ(HVCameraSettingView().id(), "ISO");
}

TEST_F(Bars, SettingCellKeepsItsTextCentred) {
  auto* cell = add(new HVCameraSettingView("WB"));
  cell->setGeometry(0, 0, 80, 45);
  cell->setValueText("5600K");
  const QRectF name = cell->mapRectFromItem(cell->nameLabel(), cell->nameLabel()->boundingRect());
  const QRectF value = cell->mapRectFromItem(cell->valueLabel(), cell->valueLabel()->boundingRect());
  EXPECT_EQ(cell->valueText(), "5600K");
  EXPECT_DOUBLE_EQ(name.center().x(), 40);
  EXPECT_DOUBLE_EQ(value.center().x(), 40);
  EXPECT_DOUBLE_EQ(name.bottom(), value.top());
  EXPECT_NEAR((name.top() + value.bottom()) / 2, 22.5, 0.01);
  EXPECT_GT(cell->nameLabel()->font().pixelSize(), cell->valueLabel()->font().pixelSize());
}

TEST_F(Bars, StackViewShowsTheOverlayTogglesOnlyOnLargerScreens) {
  auto* row = add(new HVStackView(true));
  row->setGeometry(0, 0, 200, 50);
  for (const HVButton* toggle : {row->fpButton(), row->histoButton(), row->zsButton()}) {
    EXPECT_FALSE(toggle->isVisible());
  }

  row->setSmallScreen(false);
  for (const HVButton* toggle : {row->fpButton(), row->histoButton(), row->zsButton()}) {
    EXPECT_TRUE(toggle->isVisible());
  }
  EXPECT_TRUE(row->allViews().isEmpty());
  EXPECT_EQ(row->fpButton()->geometry().left(), 0);
  EXPECT_EQ(row->histoButton()->geometry().center().x(), 100);
  EXPECT_EQ(row->zsButton()->geometry().right(), 200);
  EXPECT_EQ(row->fpButton()->selectedImage(), "fpeaking_selected");
  EXPECT_EQ(row->histoButton()->normalImage(), "histogram");
  EXPECT_EQ(row->zsButton()->selectedImage(), "zebra_selected");
}

}  // namespace
}  // namespace tempello
