#pragma once

#include <QVariantAnimation>

class QGraphicsItem;
class QPainter;
class QRectF;

namespace tempello {

// The turn of an item's picture about its centre, so that icons stay upright as the device
// rotates. Animated turns take 0.3 s; the item is repainted at every step.
class IconRotation {
 public:
  explicit IconRotation(QGraphicsItem* item);
  IconRotation(const IconRotation&) = delete;
  IconRotation& operator=(const IconRotation&) = delete;

  void rotateTo(qreal degrees, bool animated);
  qreal degrees() const { return degrees_; }

  // Turns the painter by the current angle about the centre of `box`.
  void apply(QPainter* painter, const QRectF& box) const;

 private:
  void show(qreal degrees);

  QGraphicsItem* item_;
  qreal degrees_ = 0;
  QVariantAnimation animation_;
};

}  // namespace tempello
