#include "app/kit/TapTarget.h"

#include <QGraphicsSceneMouseEvent>

namespace tempello {

TapTarget::TapTarget(QGraphicsItem* parent) : QGraphicsWidget(parent) {
  setAcceptedMouseButtons(Qt::LeftButton);
}

void TapTarget::setTouchable(bool touchable) {
  touchable_ = touchable;
  pressed_ = false;
  setAcceptedMouseButtons(touchable ? Qt::LeftButton : Qt::NoButton);
}

void TapTarget::mousePressEvent(QGraphicsSceneMouseEvent* event) {
  pressed_ = true;
  event->accept();
}

void TapTarget::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
  const bool inside = pressed_ && rect().contains(event->pos());
  pressed_ = false;
  if (inside) emit tapped();
}

void TapTarget::ungrabMouseEvent(QEvent* event) {
  pressed_ = false;
  QGraphicsWidget::ungrabMouseEvent(event);
}

}  // namespace tempello
