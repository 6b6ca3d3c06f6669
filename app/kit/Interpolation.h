#pragma once

#include <QColor>
#include <QRectF>

namespace tempello {

// The value `progress` of the way from `from` to `to` (0 gives `from`, 1 gives `to`).
inline qreal mix(qreal from, qreal to, double progress) { return from + (to - from) * progress; }

inline QColor mix(const QColor& from, const QColor& to, double progress) {
  return QColor::fromRgbF(mix(from.redF(), to.redF(), progress), mix(from.greenF(), to.greenF(), progress),
                          mix(from.blueF(), to.blueF(), progress), mix(from.alphaF(), to.alphaF(), progress));
}

}  // namespace tempello
