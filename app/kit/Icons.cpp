#include "app/kit/Icons.h"

#include <QFile>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

#include "platform/base/Log.h"

namespace tempello {
namespace {

QString resourcePath(const QString& name) { return QStringLiteral(":/tempello/kit/icons/%1.svg").arg(name); }

// The same pixels at another ratio are another pixmap: its size in points differs.
QString cacheKey(const QString& name, QSize pixels, qreal devicePixelRatio, const std::optional<QColor>& tint) {
  return QStringLiteral("tempello-icon/%1/%2x%3@%4/%5")
      .arg(name)
      .arg(pixels.width())
      .arg(pixels.height())
      .arg(devicePixelRatio)
      .arg(tint ? tint->name(QColor::HexArgb) : QString());
}

QRectF aspectFit(QSizeF content, QRectF box) {
  const QSizeF fitted = content.scaled(box.size(), Qt::KeepAspectRatio);
  return QRectF(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
}

}  // namespace

bool hasIcon(const QString& name) {
  // Names are plain words; a separator would reach outside the icon folder.
  return !name.isEmpty() && !name.contains(QLatin1Char('/')) && QFile::exists(resourcePath(name));
}

QPixmap iconPixmap(const QString& name, QSizeF points, qreal devicePixelRatio, std::optional<QColor> tint) {
  if (!hasIcon(name)) {
    logLine(QStringLiteral("Icons: no icon named \"%1\"").arg(name).toStdString());
    return {};
  }
  const QSize pixels(qRound(points.width() * devicePixelRatio), qRound(points.height() * devicePixelRatio));
  if (pixels.isEmpty()) return {};

  const QString key = cacheKey(name, pixels, devicePixelRatio, tint);
  QPixmap pixmap;
  if (QPixmapCache::find(key, &pixmap)) return pixmap;

  QSvgRenderer renderer(resourcePath(name));
  pixmap = QPixmap(pixels);
  pixmap.fill(Qt::transparent);
  {
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, aspectFit(renderer.defaultSize(), QRectF(QPointF(0, 0), QSizeF(pixels))));
    if (tint) {
      painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
      painter.fillRect(pixmap.rect(), *tint);
    }
  }
  pixmap.setDevicePixelRatio(devicePixelRatio);
  QPixmapCache::insert(key, pixmap);
  return pixmap;
}

void drawIcon(QPainter* painter, const QString& name, const QRectF& box, std::optional<QColor> tint) {
  const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
  const QPixmap pixmap = iconPixmap(name, box.size(), ratio, tint);
  if (!pixmap.isNull()) painter->drawPixmap(box.topLeft(), pixmap);
}

}  // namespace tempello
