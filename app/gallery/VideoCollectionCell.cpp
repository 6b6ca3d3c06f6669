#include "app/gallery/VideoCollectionCell.h"

#include "app/controls/Colors.h"
#include "app/controls/Fonts.h"
#include "app/controls/Icons.h"
#include "app/gallery/VideoGridModel.h"

#include <QPainter>
#include <algorithm>

namespace tempello::gallery {

namespace {

constexpr int kLabelInset = 4;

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

  painter->setPen(toQColor(HVRawColors::white));
  painter->setFont(systemFont(11, QFont::Bold));
  painter->drawText(cell.adjusted(kLabelInset, kLabelInset, -kLabelInset, -kLabelInset),
                    Qt::AlignRight | Qt::AlignBottom, index.data(VideoGridModel::DurationRole).toString());

  if (picked) drawIcon(painter, "checkmark.circle.fill", checkmarkRect(cell), toQColor(HVRawColors::accent));
  // The keyboard's current cell.
  if (option.state.testFlag(QStyle::State_HasFocus)) {
    painter->setOpacity(1);
    painter->setPen(QPen(toQColor(HVRawColors::accent), 2));
    painter->drawRect(QRectF(cell).adjusted(1, 1, -1, -1));
  }
  painter->restore();
}

}  // namespace tempello::gallery
