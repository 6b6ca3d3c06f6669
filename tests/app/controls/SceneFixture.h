#pragma once

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGraphicsWidget>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace tempello::testing {

// A scene shown one to one in a view, so that clicks on the view's viewport reach the items
// under them, and items can be painted into an image.
class SceneFixture : public ::testing::Test {
 protected:
  static constexpr QSize kViewSize{400, 900};

  void SetUp() override {
    scene.setSceneRect(0, 0, kViewSize.width(), kViewSize.height());
    view.setFrameShape(QFrame::NoFrame);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    view.resize(kViewSize);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  }

  // Takes ownership of `item` through the scene.
  template <typename Item>
  Item* add(Item* item) {
    scene.addItem(item);
    return item;
  }

  QPoint viewPoint(const QGraphicsItem* item, QPointF itemPoint) const {
    return view.mapFromScene(item->mapToScene(itemPoint));
  }

  void click(const QGraphicsWidget* item) {
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, viewPoint(item, item->rect().center()));
  }

  // The scene under `item`'s rectangle, painted on black.
  QImage render(const QGraphicsWidget* item) {
    const QRectF area = item->mapRectToScene(item->rect());
    QImage image(area.size().toSize(), QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    scene.render(&painter, QRectF(QPointF(0, 0), area.size()), area);
    return image;
  }

  QGraphicsScene scene;
  QGraphicsView view{&scene};
};

}  // namespace tempello::testing
