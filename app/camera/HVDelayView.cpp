#include "app/camera/HVDelayView.h"

#include "app/camera/TextPanel.h"

namespace tempello {

HVDelayView::HVDelayView(QGraphicsItem* parent) : QGraphicsWidget(parent) { setVisible(false); }

void HVDelayView::setText(const QString& text) {
  text_ = text;
  update();
}

void HVDelayView::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  paintTextPanel(*painter, rect(), text_, {.pixelSize = 40});
}

}  // namespace tempello
