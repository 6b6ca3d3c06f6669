#include "app/controls/HVThumbNail.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tempello {
namespace {

constexpr qreal kCornerRadius = 10;
constexpr qreal kBorderWidth = 1;

// The part of `image` with the shape of `box`, centred: drawn into `box` it fills it without stretching.
QRectF aspectFillSource(const QSizeF& image, const QSizeF& box) {
  const QSizeF cropped = box.scaled(image, Qt::KeepAspectRatio);
  return QRectF(QPointF((image.width() - cropped.width()) / 2, (image.height() - cropped.height()) / 2), cropped);
}

}  // namespace

HVThumbNail::HVThumbNail(QGraphicsItem* parent) : TapTarget(parent) {
  setPreferredSize(50, 50);
  resize(preferredSize());
  spinner_.setStartValue(0.0);
  spinner_.setEndValue(360.0);
  spinner_.setDuration(1000);
  spinner_.setLoopCount(-1);
  connect(&spinner_, &QVariantAnimation::valueChanged, this, [this] { update(); });
  spinner_.start();
}

void HVThumbNail::setImage(const QImage& image) {
  image_ = image;
  empty_ = false;
  if (isLoading()) {
    spinner_.start();
  } else {
    spinner_.stop();
  }
  update();
}

void HVThumbNail::showEmpty() {
  image_ = QImage();
  empty_ = true;
  spinner_.stop();
  update();
}

void HVThumbNail::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  const QRectF box = rect().adjusted(kBorderWidth / 2, kBorderWidth / 2, -kBorderWidth / 2, -kBorderWidth / 2);
  painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
  rotation_.apply(painter, box);
  QPainterPath frame;
  frame.addRoundedRect(box, kCornerRadius, kCornerRadius);
  if (isLoading()) {
    paintSpinner(painter);
  } else if (!empty_) {
    painter->save();
    painter->setClipPath(frame);
    painter->drawImage(box, image_, aspectFillSource(image_.size(), box.size()));
    painter->restore();
  }
  painter->setPen(QPen(Qt::white, kBorderWidth));
  painter->setBrush(Qt::NoBrush);
  painter->drawPath(frame);
}

// Three quarters of a circle, turning, in the middle of the frame.
void HVThumbNail::paintSpinner(QPainter* painter) const {
  const qreal side = std::min(rect().width(), rect().height()) * 0.4;
  const QRectF arc(rect().center() - QPointF(side / 2, side / 2), QSizeF(side, side));
  painter->setPen(QPen(Qt::white, std::max<qreal>(2, side / 8), Qt::SolidLine, Qt::RoundCap));
  painter->setBrush(Qt::NoBrush);
  // Angles in sixteenths of a degree, counter-clockwise; the arc turns clockwise.
  painter->drawArc(arc, qRound(-spinnerAngle() * 16), 270 * 16);
}

}  // namespace tempello
