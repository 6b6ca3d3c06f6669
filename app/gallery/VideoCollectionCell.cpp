#include "app/gallery/VideoCollectionCell.h"

#include "app/kit/Colors.h"
#include "app/kit/Fonts.h"
#include "app/kit/Icons.h"
#include "app/gallery/VideoGridModel.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace tempello::gallery {

namespace {

constexpr int kLabelInset = 4;
// The duration's backing: a dark capsule just larger than the text, so that
// no streak or light of the picture runs into its digits.
constexpr int kLabelPaddingX = 5;
constexpr int kLabelPaddingY = 2;
const QColor kLabelBacking(0, 0, 0, 180);
// The keyboard's current cell: a white ring with a dark line inside it, seen
// on bright and dark pictures alike, and nothing like the mint checkmark of a
// picked cell.
constexpr int kFocusRingWidth = 2;
const QColor kFocusRing(255, 255, 255);
const QColor kFocusRingInner(0, 0, 0, 150);

QFont durationFont() { return systemFont(11, QFont::Bold); }

// The part of `picture` that fills `target`'s shape, centred.
QRectF fillingSource(const QSizeF& picture, const QSizeF& target) {
  const qreal scale = std::max(target.width() / picture.width(), target.height() / picture.height());
  const QSizeF shown(target.width() / scale, target.height() / scale);
  return {QPointF((picture.width() - shown.width()) / 2, (picture.height() - shown.height()) / 2), shown};
}

}  // namespace

bool VideoCollectionCell::highlightStatus(const QStyleOptionViewItem& option) {
  return option.state.testFlag(QStyle::State_Selected);
}

QRect VideoCollectionCell::checkmarkRect(const QRect& cell) {
  return {cell.x() + cell.width() - kCheckmarkInset - kCheckmarkSide, cell.y() + kCheckmarkInset, kCheckmarkSide,
          kCheckmarkSide};
}

QRect VideoCollectionCell::durationRect(const QRect& cell, const QString& text) {
  const QFontMetrics metrics(durationFont());
  const QSize size(metrics.horizontalAdvance(text) + 2 * kLabelPaddingX, metrics.height() + 2 * kLabelPaddingY);
  return {QPoint(cell.right() + 1 - kLabelInset - size.width(), cell.bottom() + 1 - kLabelInset - size.height()), size};
}

QSize VideoCollectionCell::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  return {side_, side_};
}

void VideoCollectionCell::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  // The grid's layout cell may be larger than the square (it carries the
  // spacing); the picture keeps to the square.
  const QRect cell(option.rect.topLeft(), QSize(side_, side_));
  painter->save();
  painter->setClipRect(cell);
  const bool picked = highlightStatus(option);
  if (picked) painter->setOpacity(kPickedOpacity);

  const QVariant thumbnail = index.data(VideoGridModel::ThumbnailRole);
  if (const QPixmap picture = thumbnail.value<QPixmap>(); !picture.isNull()) {
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawPixmap(QRectF(cell), picture, fillingSource(picture.deviceIndependentSize(), cell.size()));
  } else {
    painter->fillRect(cell, toQColor(HVRawColors::surface).lighter(150));
    if (index.data(VideoGridModel::UndecodableRole).toBool()) {
      painter->setPen(QColor(170, 170, 170));
      painter->setFont(systemFont(12, QFont::Medium));
      painter->drawText(cell, Qt::AlignCenter, cannotPlayText());
    }
  }

  const QString duration = index.data(VideoGridModel::DurationRole).toString();
  const QRect label = durationRect(cell, duration);
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(Qt::NoPen);
  painter->setBrush(kLabelBacking);
  painter->drawRoundedRect(QRectF(label), label.height() / 2.0, label.height() / 2.0);
  painter->setPen(toQColor(HVRawColors::white));
  painter->setFont(durationFont());
  painter->drawText(label, Qt::AlignCenter, duration);

  if (picked) drawIcon(painter, "checkmark.circle.fill", checkmarkRect(cell), toQColor(HVRawColors::accent));
  if (option.state.testFlag(QStyle::State_HasFocus)) {
    painter->setOpacity(1);
    painter->setBrush(Qt::NoBrush);
    const QRectF ring = QRectF(cell).adjusted(kFocusRingWidth / 2.0, kFocusRingWidth / 2.0, -kFocusRingWidth / 2.0,
                                              -kFocusRingWidth / 2.0);
    painter->setPen(QPen(kFocusRing, kFocusRingWidth));
    painter->drawRect(ring);
    painter->setPen(QPen(kFocusRingInner, 1));
    painter->drawRect(ring.adjusted(1.5, 1.5, -1.5, -1.5));
  }
  painter->restore();
}

}  // namespace tempello::gallery
