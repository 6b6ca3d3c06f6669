#include "app/kit/IconWidgets.h"

#include "app/kit/Icons.h"

#include <QPainter>

namespace tempello {

namespace {
constexpr qreal kPressedOpacity = 0.5;
}

IconView::IconView(QString icon, std::optional<QColor> tint, QWidget* parent)
    : QWidget(parent), icon_(std::move(icon)), tint_(tint) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void IconView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  drawIcon(&painter, icon_, rect(), tint_);
}

IconButton::IconButton(QString icon, std::optional<QColor> tint, const QString& accessibleName, QWidget* parent)
    : QAbstractButton(parent), icon_(std::move(icon)), tint_(tint) {
  setAccessibleName(accessibleName);
  setToolTip(accessibleName);
  setCursor(Qt::PointingHandCursor);
}

void IconButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (isDown()) painter.setOpacity(kPressedOpacity);
  drawIcon(&painter, icon_, rect(), tint_);
}

}  // namespace tempello
