#include "app/gallery/PlayerButton.h"

#include "app/kit/Icons.h"

#include <QFontMetricsF>
#include <QPainter>

namespace tempello::gallery {

PlayerButton::PlayerButton(qreal margin, QGraphicsItem* parent) : TapTarget(parent), margin_(margin) {}

void PlayerButton::setSymbol(const QString& name, const QColor& tint, qreal pointSize) {
  symbol_ = name;
  tint_ = tint;
  pointSize_ = pointSize;
  title_.clear();
  update();
}

void PlayerButton::setTitle(const QString& title, const QColor& color, const QFont& font) {
  title_ = title;
  tint_ = color;
  font_ = font;
  symbol_.clear();
  update();
}

qreal PlayerButton::titleWidth() const { return QFontMetricsF(font_).horizontalAdvance(title_); }

void PlayerButton::setFrame(const QRectF& frame) {
  setGeometry(frame.adjusted(-margin_, -margin_, margin_, margin_));
}

QRectF PlayerButton::frame() const { return geometry().adjusted(margin_, margin_, -margin_, -margin_); }

QRectF PlayerButton::drawnRect() const { return rect().adjusted(margin_, margin_, -margin_, -margin_); }

void PlayerButton::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  const QRectF drawn = drawnRect();
  if (!symbol_.isEmpty()) {
    QRectF box(0, 0, pointSize_, pointSize_);
    box.moveCenter(drawn.center());
    drawIcon(painter, symbol_, box, tint_);
  } else if (!title_.isEmpty()) {
    painter->setFont(font_);
    painter->setPen(tint_);
    painter->drawText(drawn, Qt::AlignLeft | Qt::AlignVCenter, title_);
  }
}

}  // namespace tempello::gallery
