#include "app/camera/HVCameraNoticeView.h"

#include "app/controls/Colors.h"
#include "app/model/Palette.h"

#include <QFont>
#include <QPainter>

namespace tempello {

namespace {

constexpr qreal kMargin = 20;

}  // namespace

HVCameraNoticeView::HVCameraNoticeView(QGraphicsItem* parent) : QGraphicsWidget(parent) { setVisible(false); }

void HVCameraNoticeView::setText(const QString& text) {
  text_ = text;
  setVisible(!text.isEmpty());
  update();
}

void HVCameraNoticeView::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  painter->setRenderHint(QPainter::Antialiasing);
  QColor background = toQColor(HVRawColors::background);
  background.setAlphaF(0.8f);
  painter->setPen(Qt::NoPen);
  painter->setBrush(background);
  painter->drawRoundedRect(rect(), 20, 20);

  QFont font = painter->font();
  font.setPixelSize(17);
  font.setWeight(QFont::Medium);
  painter->setFont(font);
  painter->setPen(Qt::white);
  painter->drawText(rect().adjusted(kMargin, kMargin, -kMargin, -kMargin), Qt::AlignCenter | Qt::TextWordWrap, text_);
}

}  // namespace tempello
