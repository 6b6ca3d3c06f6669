#include "app/camera/PreviewPoint.h"

#include <QRectF>

namespace tempello {

std::optional<capture::PointOfInterest> pointOfInterest(QPointF tap, QSizeF view, QSizeF picture) {
  if (view.isEmpty() || picture.isEmpty()) return std::nullopt;
  const QSizeF fitted = picture.scaled(view, Qt::KeepAspectRatio);
  const QRectF shown(QPointF((view.width() - fitted.width()) / 2, (view.height() - fitted.height()) / 2), fitted);
  if (!shown.contains(tap)) return std::nullopt;
  return capture::PointOfInterest{(tap.x() - shown.left()) / shown.width(), (tap.y() - shown.top()) / shown.height()};
}

}  // namespace tempello
