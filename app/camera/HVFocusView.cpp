#include "app/camera/HVFocusView.h"

#include "app/kit/Icons.h"

namespace tempello {

HVFocusView::HVFocusView(QGraphicsItem* parent) : QGraphicsWidget(parent) {
  resize(kSide, kSide);
  setTransformOriginPoint(kSide / 2, kSide / 2);
  setVisible(false);
  // Taps go through to the preview beneath.
  setAcceptedMouseButtons(Qt::NoButton);
}

void HVFocusView::centreOn(QPointF point) { setPos(point - QPointF(kSide / 2, kSide / 2)); }

void HVFocusView::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  drawIcon(painter, QStringLiteral("focusReticle"), rect());
}

}  // namespace tempello
