#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/controls/HVButton.h"
#include "app/controls/HVCameraSettingView.h"
#include "app/controls/HVThumbNail.h"
#include "app/controls/HVTopBarItem.h"
#include "tests/app/controls/SceneFixture.h"
#include "tests/support/EventLoop.h"

namespace tempello {
namespace {

struct TapTargetKind {
  const char* name;
  std::function<TapTarget*()> make;
};

const TapTargetKind kKinds[] = {
    {"HVButton", [] { return new HVButton; }},
    {"HVTopBarItem", [] { return new HVTopBarItem("grid"); }},
    {"HVThumbNail", [] { return new HVThumbNail; }},
    {"HVCameraSettingView", [] { return new HVCameraSettingView("SS"); }},
};

class Taps : public testing::SceneFixture {
 protected:
  TapTarget* place(const TapTargetKind& kind) {
    auto* item = add(kind.make());
    item->setGeometry(100, 100, 60, 60);
    return item;
  }
};

TEST_F(Taps, APressAndReleaseInsideIsOneTap) {
  for (const auto& kind : kKinds) {
    TapTarget* item = place(kind);
    QSignalSpy tapped(item, &TapTarget::tapped);
    click(item);
    EXPECT_EQ(tapped.count(), 1) << kind.name;
    delete item;
  }
}

TEST_F(Taps, AReleaseOutsideIsNoTap) {
  for (const auto& kind : kKinds) {
    TapTarget* item = place(kind);
    QSignalSpy tapped(item, &TapTarget::tapped);
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, viewPoint(item, item->rect().center()));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, viewPoint(item, QPointF(-20, -20)));
    EXPECT_EQ(tapped.count(), 0) << kind.name;
    delete item;
  }
}

TEST_F(Taps, AnItemThatTakesNoTouchesLetsThePressThroughToTheItemBelow) {
  for (const auto& kind : kKinds) {
    TapTarget* below = place(kKinds[0]);
    TapTarget* item = place(kind);
    item->setTouchable(false);
    EXPECT_FALSE(item->isTouchable());
    QSignalSpy tapped(item, &TapTarget::tapped);
    QSignalSpy tappedBelow(below, &TapTarget::tapped);
    click(item);
    EXPECT_EQ(tapped.count(), 0) << kind.name;
    EXPECT_EQ(tappedBelow.count(), 1) << kind.name;

    item->setTouchable(true);
    click(item);
    EXPECT_EQ(tapped.count(), 1) << kind.name;
    EXPECT_EQ(tappedBelow.count(), 1) << kind.name;
    delete item;
    delete below;
  }
}

TEST(HVButton, SelectionShowsTheSelectedImage) {
  HVButton button;
  button.setImages("histogram", "histogram_selected");
  EXPECT_FALSE(button.isSelected());
  EXPECT_EQ(button.currentImage(), "histogram");
  button.setSelected(true);
  EXPECT_EQ(button.currentImage(), "histogram_selected");
  button.setSelected(false);
  EXPECT_EQ(button.currentImage(), "histogram");

  button.setImages("CAMERA=U");
  button.setSelected(true);
  EXPECT_EQ(button.currentImage(), "CAMERA=U");
}

TEST_F(Taps, ButtonsPaintTheImageOfTheirState) {
  auto* button = add(new HVButton);
  button->setGeometry(0, 0, 48, 48);
  button->setImages("shutter_normal", "shutter_selected");
  const QImage normal = render(button);
  button->setSelected(true);
  const QImage selected = render(button);
  // The normal shutter is a white disc; the selected one has a red square in its middle.
  EXPECT_EQ(QColor(normal.pixel(24, 24)), QColor(Qt::white));
  EXPECT_EQ(QColor(selected.pixel(24, 24)), QColor(255, 59, 48));
}

TEST(IconRotation, TurnsAtOnceOrOverAnAnimation) {
  HVTopBarItem item("grid");
  item.setIconRotation(90, false);
  EXPECT_EQ(item.iconRotation(), 90);
  item.setIconRotation(-90, true);
  EXPECT_GT(item.iconRotation(), -90);  // still on its way
  EXPECT_TRUE(testing::runEventsUntil([&] { return item.iconRotation() == -90; }));
}

TEST_F(Taps, ATurnedIconIsPaintedTurned) {
  auto* button = add(new HVButton);
  button->setGeometry(0, 0, 48, 48);
  button->setImages("CAMERA=T");  // a T: a bar across the top, a stem down the middle
  const QImage upright = render(button);
  button->setIconRotation(180, false);
  const QImage turned = render(button);
  EXPECT_EQ(turned, upright.mirrored(true, true));
}

}  // namespace
}  // namespace tempello
