#include "app/controls/HVTopBarItem.h"

#include <QPainter>

#include <algorithm>

#include "app/kit/Colors.h"
#include "app/kit/Icons.h"

namespace tempello {
namespace {

constexpr qreal kBackgroundInset = 4;
constexpr qreal kCornerRadius = 8;
constexpr qreal kIconShare = 0.55;  // of the item's shorter side

}  // namespace

HVTopBarItem::HVTopBarItem(const QString& iconName, QGraphicsItem* parent) : TapTarget(parent), iconName_(iconName) {
  setPreferredSize(44, 44);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void HVTopBarItem::setIcon(const QString& name, bool on) {
  iconName_ = name;
  on_ = on;
  update();
}

QColor HVTopBarItem::backgroundColor() const {
  // A dark grey at a third of white's brightness, half transparent.
  return on_ ? QColor::fromRgbF(1.0 / 3, 1.0 / 3, 1.0 / 3, 0.5) : QColor(Qt::transparent);
}

std::optional<QColor> HVTopBarItem::iconTint() const {
  if (!on_) return std::nullopt;
  return toQColor(HVRawColors::accent);
}

void HVTopBarItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  const QRectF box = rect();
  if (on_) {
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(backgroundColor());
    painter->drawRoundedRect(box.adjusted(kBackgroundInset, kBackgroundInset, -kBackgroundInset, -kBackgroundInset),
                             kCornerRadius, kCornerRadius);
  }
  const qreal side = std::min(box.width(), box.height()) * kIconShare;
  const QRectF iconBox(box.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
  rotation_.apply(painter, iconBox);
  drawIcon(painter, iconName_, iconBox, iconTint());
}

}  // namespace tempello
