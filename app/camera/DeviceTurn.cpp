#include "app/camera/DeviceTurn.h"

#include "app/kit/Interpolation.h"

#include <QGraphicsItem>

namespace tempello {

namespace {

constexpr qreal kQuarterTurn = 90;
constexpr qreal kHistogramInset = 20;

bool isLandscape(DeviceOrientation orientation) {
  return orientation == DeviceOrientation::landscapeLeft || orientation == DeviceOrientation::landscapeRight;
}

}  // namespace

std::optional<qreal> iconDegrees(DeviceOrientation orientation) {
  switch (orientation) {
    case DeviceOrientation::landscapeLeft:
      return kQuarterTurn;
    case DeviceOrientation::landscapeRight:
      return -kQuarterTurn;
    case DeviceOrientation::portrait:
    case DeviceOrientation::faceUp:
    case DeviceOrientation::faceDown:
      return 0;
    case DeviceOrientation::portraitUpsideDown:
    case DeviceOrientation::unknown:
      break;
  }
  return std::nullopt;
}

std::optional<TurnedPlacement> panelPlacement(DeviceOrientation orientation, const QRectF& panel,
                                              const QRectF& container, qreal inset, bool mirrored) {
  const std::optional<qreal> degrees = iconDegrees(orientation);
  if (!degrees) return std::nullopt;
  if (!isLandscape(orientation)) return TurnedPlacement{};
  // Turned, the panel is as wide as it was tall.
  const qreal halfThickness = panel.height() / 2;
  const bool alongLeft = (orientation == DeviceOrientation::landscapeLeft) != mirrored;
  const qreal x = alongLeft ? container.left() + inset + halfThickness : container.right() - inset - halfThickness;
  return TurnedPlacement{*degrees, QPointF(x, container.center().y()) - panel.center()};
}

std::optional<TurnedPlacement> histogramPlacement(DeviceOrientation orientation, const QRectF& histogram,
                                                  const QRectF& preview) {
  // The readout's mirror image: along the right side in landscape left.
  return panelPlacement(orientation, histogram, preview, kHistogramInset, true);
}

QTransform turnedTransform(QSizeF size, const TurnedPlacement& placement) {
  const QPointF centre(size.width() / 2, size.height() / 2);
  return QTransform::fromTranslate(-centre.x(), -centre.y()) * QTransform().rotate(placement.degrees) *
         QTransform::fromTranslate(centre.x() + placement.move.x(), centre.y() + placement.move.y());
}

DeviceTurn::DeviceTurn(QGraphicsItem* item) : item_(item) {
  animation_.setStartValue(0.0);
  animation_.setEndValue(1.0);
  animation_.setEasingCurve(QEasingCurve::InOutQuad);
  QObject::connect(&animation_, &QVariantAnimation::valueChanged, [this](const QVariant& value) {
    const qreal t = value.toReal();
    show({mix(from_.degrees, to_.degrees, t), QPointF(mix(from_.move.x(), to_.move.x(), t), mix(from_.move.y(), to_.move.y(), t))});
  });
}

void DeviceTurn::turnTo(const TurnedPlacement& placement, int milliseconds) {
  animation_.stop();
  if (milliseconds <= 0) {
    show(placement);
    return;
  }
  from_ = current_;
  to_ = placement;
  animation_.setDuration(milliseconds);
  animation_.start();
}

void DeviceTurn::finish() {
  if (animation_.state() == QAbstractAnimation::Running) animation_.setCurrentTime(animation_.duration());
}

void DeviceTurn::show(const TurnedPlacement& placement) {
  current_ = placement;
  item_->setTransform(turnedTransform(item_->boundingRect().size(), placement));
}

}  // namespace tempello
