#include "app/kit/IconRotation.h"

#include <QGraphicsItem>
#include <QPainter>

namespace tempello {

IconRotation::IconRotation(QGraphicsItem* item) : item_(item) {
  animation_.setDuration(300);
  animation_.setEasingCurve(QEasingCurve::InOutQuad);
  QObject::connect(&animation_, &QVariantAnimation::valueChanged,
                   [this](const QVariant& value) { show(value.toReal()); });
}

void IconRotation::rotateTo(qreal degrees, bool animated) {
  animation_.stop();
  if (!animated || degrees == degrees_) {
    show(degrees);
    return;
  }
  animation_.setStartValue(degrees_);
  animation_.setEndValue(degrees);
  animation_.start();
}

void IconRotation::apply(QPainter* painter, const QRectF& box) const {
  if (degrees_ == 0) return;
  painter->translate(box.center());
  painter->rotate(degrees_);
  painter->translate(-box.center());
}

void IconRotation::show(qreal degrees) {
  degrees_ = degrees;
  item_->update();
}

}  // namespace tempello
