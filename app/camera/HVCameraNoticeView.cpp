#include "app/camera/HVCameraNoticeView.h"

#include "app/camera/TextPanel.h"

namespace tempello {

HVCameraNoticeView::HVCameraNoticeView(QGraphicsItem* parent) : QGraphicsWidget(parent) { setVisible(false); }

void HVCameraNoticeView::setText(const QString& text) {
  text_ = text;
  setVisible(!text.isEmpty());
  update();
}

void HVCameraNoticeView::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  paintTextPanel(*painter, rect(), text_, {.pixelSize = 17, .backgroundOpacity = 0.8f, .margin = 20, .wraps = true});
}

}  // namespace tempello
