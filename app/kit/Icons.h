#pragma once

#include <QColor>
#include <QPixmap>
#include <QSizeF>
#include <QString>

#include <optional>

class QPainter;
class QRectF;

namespace tempello {

// The camera screen's artwork, vector images compiled into the program and looked up by name
// ("shutter_normal", "timer3", "CAMERA=W", ...).

bool hasIcon(const QString& name);

// The icon drawn aspect-fit and centred in a transparent pixmap of `points` at `devicePixelRatio`.
// With `tint`, every opaque pixel takes that colour (keeping its coverage). An unknown name is a
// programming error: it is logged and gives a null pixmap, as does an empty size.
QPixmap iconPixmap(const QString& name, QSizeF points, qreal devicePixelRatio, std::optional<QColor> tint = {});

// Draws the icon aspect-fit in `box`, rendered at the pixel ratio of the painter's device.
void drawIcon(QPainter* painter, const QString& name, const QRectF& box, std::optional<QColor> tint = {});

}  // namespace tempello
