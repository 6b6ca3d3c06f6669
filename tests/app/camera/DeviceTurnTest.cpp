#include "app/camera/DeviceTurn.h"

#include <QGraphicsRectItem>
#include <QPen>
#include <gtest/gtest.h>

namespace tempello {
namespace {

// The phone's preview, 393 × 524 under the 40-point top bar.
const QRectF kPreview(0, 40, 393, 524);

TEST(DeviceTurn, IconsTurnAQuarterInLandscapeAndStayForUpsideDown) {
  EXPECT_EQ(iconDegrees(DeviceOrientation::landscapeLeft), 90);
  EXPECT_EQ(iconDegrees(DeviceOrientation::landscapeRight), -90);
  for (auto upright : {DeviceOrientation::portrait, DeviceOrientation::faceUp, DeviceOrientation::faceDown}) {
    EXPECT_EQ(iconDegrees(upright), 0);
  }
  EXPECT_EQ(iconDegrees(DeviceOrientation::portraitUpsideDown), std::nullopt);
  EXPECT_EQ(iconDegrees(DeviceOrientation::unknown), std::nullopt);
}

// Where the turned item's centre lands, and which way it faces.
struct Case {
  const char* name;
  DeviceOrientation orientation;
  bool mirrored;
  qreal inset;
  qreal degrees;
  qreal centreX;
};

TEST(DeviceTurn, PanelsStandAlongTheSidesOfThePreviewCentredVertically) {
  // A 300 × 60 panel centred over the preview's bottom.
  const QRectF panel(46.5, 389, 300, 60);
  const Case cases[] = {
      // The setup panel along the left side in landscape left, the right in landscape right.
      {"panel left", DeviceOrientation::landscapeLeft, false, 20, 90, 20 + 30},
      {"panel right", DeviceOrientation::landscapeRight, false, 20, -90, 393 - 20 - 30},
      // The readout the other way round; hidden, it touches the side.
      {"readout left", DeviceOrientation::landscapeLeft, true, 20, 90, 393 - 20 - 30},
      {"readout right hidden", DeviceOrientation::landscapeRight, true, 0, -90, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto placement = panelPlacement(c.orientation, panel, kPreview, c.inset, c.mirrored);
    ASSERT_TRUE(placement);
    EXPECT_EQ(placement->degrees, c.degrees);
    const QPointF centre = panel.center() + placement->move;
    EXPECT_DOUBLE_EQ(centre.x(), c.centreX);
    EXPECT_DOUBLE_EQ(centre.y(), kPreview.center().y());

    // The transform on a real item puts it there, turned: 60 wide, 300 tall.
    QGraphicsRectItem item(0, 0, panel.width(), panel.height());
    item.setPen(QPen(Qt::NoPen));
    item.setPos(panel.topLeft());
    item.setTransform(turnedTransform(panel.size(), *placement));
    const QRectF turned = item.sceneBoundingRect();
    EXPECT_NEAR(turned.width(), 60, 1e-9);
    EXPECT_NEAR(turned.height(), 300, 1e-9);
    EXPECT_NEAR(turned.center().x(), c.centreX, 1e-9);
    EXPECT_NEAR(turned.center().y(), kPreview.center().y(), 1e-9);
  }
  EXPECT_EQ(panelPlacement(DeviceOrientation::faceUp, panel, kPreview, 20, false), TurnedPlacement{});
  EXPECT_EQ(panelPlacement(DeviceOrientation::portraitUpsideDown, panel, kPreview, 20, false), std::nullopt);
}

TEST(DeviceTurn, TheHistogramStandsAlongTheRightSideInLandscapeLeft) {
  const QRectF histogram(58.5, 459, 276, 60);
  const auto left = histogramPlacement(DeviceOrientation::landscapeLeft, histogram, kPreview);
  ASSERT_TRUE(left);
  EXPECT_EQ(left->degrees, 90);
  EXPECT_DOUBLE_EQ((histogram.center() + left->move).x(), 393 - 20 - 30);
  const auto right = histogramPlacement(DeviceOrientation::landscapeRight, histogram, kPreview);
  ASSERT_TRUE(right);
  EXPECT_DOUBLE_EQ((histogram.center() + right->move).x(), 20 + 30);
  EXPECT_DOUBLE_EQ((histogram.center() + right->move).y(), kPreview.center().y());
}

}  // namespace
}  // namespace tempello
