#pragma once

#include <QGraphicsWidget>

namespace tempello {

// The focus square shown where the preview was tapped: the "focusReticle"
// artwork, scaled about its centre. Hidden until a tap.
class HVFocusView : public QGraphicsWidget {
 public:
  static constexpr double kSide = 80;

  explicit HVFocusView(QGraphicsItem* parent = nullptr);

  // Puts the square's centre on `point` (in its parent's coordinates).
  void centreOn(QPointF point);

  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
};

}  // namespace tempello
