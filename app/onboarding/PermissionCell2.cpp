#include "app/onboarding/PermissionCell2.h"

#include "app/kit/Colors.h"
#include "app/kit/Icons.h"
#include "app/model/Palette.h"

#include <QMouseEvent>
#include <algorithm>

namespace tempello::onboarding {

namespace {

constexpr double kSymbolSide = 24;
constexpr double kLeading = 20;
constexpr double kTextGap = 16;

QColor white() { return toQColor(HVRawColors::white); }
QColor grey() { return QColor(128, 128, 128); }

void setTextColor(QLabel* label, const QColor& colour) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
}

}  // namespace

PermissionCell2::PermissionCell2(QWidget* parent)
    : QWidget(parent),
      imageView_(new QLabel(this)),
      textLabel_(new QLabel(this)),
      tickImageView_(new QLabel(this)),
      textColor_(white()) {
  setTextColor(textLabel_, textColor_);
  const qreal ratio = devicePixelRatioF();
  tickImageView_->setPixmap(
      iconPixmap(QStringLiteral("checkmark.circle"), QSizeF(kTickSide, kTickSide), ratio, toQColor(HVRawColors::accent)));
  tickImageView_->hide();
  setCursor(Qt::PointingHandCursor);
}

void PermissionCell2::setRow(const QString& title, const QString& symbol) {
  textLabel_->setText(title);
  symbol_ = symbol;
  drawSymbol();
}

void PermissionCell2::setActive(bool active) {
  active_ = active;
  textColor_ = active ? white() : grey();
  setTextColor(textLabel_, textColor_);
  setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
  drawSymbol();
}

void PermissionCell2::setTickShown(bool shown) { tickImageView_->setHidden(!shown); }

void PermissionCell2::drawSymbol() {
  if (symbol_.isEmpty()) return;
  imageView_->setPixmap(iconPixmap(symbol_, QSizeF(kSymbolSide, kSymbolSide), devicePixelRatioF(), textColor_));
}

void PermissionCell2::mouseReleaseEvent(QMouseEvent* event) {
  if (active_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit tapped();
}

void PermissionCell2::resizeEvent(QResizeEvent*) {
  const int middle = height() / 2;
  imageView_->setGeometry(static_cast<int>(kLeading), middle - static_cast<int>(kSymbolSide / 2),
                          static_cast<int>(kSymbolSide), static_cast<int>(kSymbolSide));
  const int textLeft = static_cast<int>(kLeading + kSymbolSide + kTextGap);
  const int tickLeft = width() - static_cast<int>(kTickTrailing + kTickSide);
  textLabel_->setGeometry(textLeft, 0, std::max(0, tickLeft - textLeft), height());
  tickImageView_->setGeometry(tickLeft, middle - static_cast<int>(kTickSide / 2), static_cast<int>(kTickSide),
                              static_cast<int>(kTickSide));
}

}  // namespace tempello::onboarding
