#include "app/kit/RoundedPanel.h"

#include <QPainter>

namespace tempello {

RoundedPanel::RoundedPanel(QGraphicsItem* parent) : QGraphicsWidget(parent) {
  setFlag(ItemClipsChildrenToShape);
}

void RoundedPanel::setBackgroundColor(const QColor& color) {
  background_ = color;
  update();
}

void RoundedPanel::setCornerRadius(qreal radius) {
  if (radius == cornerRadius_) return;
  prepareGeometryChange();
  cornerRadius_ = radius;
  update();
}

QPainterPath RoundedPanel::shape() const {
  QPainterPath path;
  path.addRoundedRect(rect(), cornerRadius_, cornerRadius_);
  return path;
}

void RoundedPanel::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  painter->setRenderHint(QPainter::Antialiasing);
  painter->fillPath(shape(), background_);
}

}  // namespace tempello
