#include "app/gallery/PlayerSlider.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tempello::gallery {

const QColor PlayerSlider::kTrackColor(170, 170, 170);
const QColor PlayerSlider::kElapsedColor(Qt::white);

PlayerSlider::PlayerSlider(QGraphicsItem* parent) : QGraphicsWidget(parent) {
  // The drag area above it takes the touches.
  setAcceptedMouseButtons(Qt::NoButton);
}

void PlayerSlider::setElapsedWidth(qreal width) {
  elapsedWidth_ = std::clamp(width, qreal(0), std::max(qreal(0), trackWidth()));
  update();
}

void PlayerSlider::setCornerRadius(qreal radius) {
  cornerRadius_ = radius;
  update();
}

void PlayerSlider::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  painter->setRenderHint(QPainter::Antialiasing);
  QPainterPath track;
  track.addRoundedRect(rect(), cornerRadius_, cornerRadius_);
  painter->fillPath(track, kTrackColor);
  if (elapsedWidth_ <= 0) return;
  QPainterPath elapsed;
  elapsed.addRoundedRect(QRectF(0, 0, elapsedWidth_, size().height()), cornerRadius_, cornerRadius_);
  painter->fillPath(elapsed, kElapsedColor);
}

}  // namespace tempello::gallery
