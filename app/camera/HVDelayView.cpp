#include "app/camera/HVDelayView.h"

#include "app/controls/Colors.h"
#include "app/model/Palette.h"

#include <QFont>
#include <QPainter>

namespace tempello {

HVDelayView::HVDelayView(QGraphicsItem* parent) : QGraphicsWidget(parent) { setVisible(false); }

void HVDelayView::setText(const QString& text) {
  text_ = text;
  update();
}

void HVDelayView::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  painter->setRenderHint(QPainter::Antialiasing);
  QColor background = toQColor(HVRawColors::background);
  background.setAlphaF(0.7f);
  painter->setPen(Qt::NoPen);
  painter->setBrush(background);
  painter->drawRoundedRect(rect(), 20, 20);

  QFont font = painter->font();
  font.setPixelSize(40);
  font.setWeight(QFont::Medium);
  painter->setFont(font);
  painter->setPen(Qt::white);
  painter->drawText(rect(), Qt::AlignCenter, text_);
}

}  // namespace tempello
