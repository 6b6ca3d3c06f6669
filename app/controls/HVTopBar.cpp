#include "app/controls/HVTopBar.h"

#include <QPainter>

#include "app/kit/Colors.h"
#include "app/kit/FillEquallyRow.h"

namespace tempello {

HVTopBar::HVTopBar(QGraphicsItem* parent)
    : QGraphicsWidget(parent),
      timerView_(new HVTopBarItem(QStringLiteral("timer0"), this)),
      tiltView_(new HVTopBarItem(QStringLiteral("tiltmeter"), this)),
      gridView_(new HVTopBarItem(QStringLiteral("grid"), this)),
      settingsView_(new HVTopBarItem(QStringLiteral("settings"), this)) {
  setFlag(ItemClipsChildrenToShape);
}

void HVTopBar::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  const QRectF box = rect();
  painter->fillRect(box, toQColor(HVRawColors::background));
  painter->fillRect(QRectF(box.topLeft(), QSizeF(box.width(), 1)), toQColor(HVRawColors::deepBackground));
}

void HVTopBar::resizeEvent(QGraphicsSceneResizeEvent* event) {
  QGraphicsWidget::resizeEvent(event);
  layOutFillEqually(allViews(), rect());
}

}  // namespace tempello
