#include "app/settings/SettingsCells.h"

#include "app/kit/Fonts.h"
#include "app/kit/Icons.h"

#include <QPainter>

namespace tempello::settings {

namespace {
constexpr int kLeadingInset = 20;
constexpr int kTitleGap = 15;
constexpr int kTrailingInset = 20;
const QColor kPressedShade(255, 255, 255, 30);
const QColor kSeparator(255, 255, 255, 40);
}  // namespace

SettingsCell::SettingsCell(QString icon, int iconSide, const QString& title, QString description, QWidget* parent)
    : QAbstractButton(parent), icon_(std::move(icon)), iconSide_(iconSide), description_(std::move(description)) {
  setText(title);
  setAccessibleName(title);
  setAccessibleDescription(description_);
  setCursor(Qt::PointingHandCursor);
}

void SettingsCell::setSeparatorVisible(bool visible) {
  separatorVisible_ = visible;
  update();
}

void SettingsCell::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  if (isDown()) painter.fillRect(rect(), kPressedShade);

  const QRectF iconBox(kLeadingInset, (height() - iconSide_) / 2.0, iconSide_, iconSide_);
  drawIcon(&painter, icon_, iconBox);

  const qreal textLeft = iconBox.right() + kTitleGap;
  const qreal textWidth = std::max<qreal>(0, width() - kTrailingInset - textLeft);
  painter.setPen(Qt::white);
  const QFont titleFont = systemFont(18, QFont::Normal);
  painter.setFont(titleFont);
  const QString title = QFontMetrics(titleFont).elidedText(text(), Qt::ElideRight, qRound(textWidth));
  if (description_.isEmpty()) {
    painter.drawText(QRectF(textLeft, 0, textWidth, height()), Qt::AlignLeft | Qt::AlignVCenter, title);
  } else {
    // The title's top meets the icon's top, the description's bottom the icon's bottom.
    painter.drawText(QRectF(textLeft, iconBox.top(), textWidth, iconBox.height()), Qt::AlignLeft | Qt::AlignTop, title);
    const QFont descriptionFont = systemFont(15, QFont::Thin);
    painter.setFont(descriptionFont);
    painter.drawText(QRectF(textLeft, iconBox.top(), textWidth, iconBox.height()), Qt::AlignLeft | Qt::AlignBottom,
                     QFontMetrics(descriptionFont).elidedText(description_, Qt::ElideRight, qRound(textWidth)));
  }
  if (separatorVisible_) painter.fillRect(QRectF(textLeft, height() - 0.5, width() - textLeft, 0.5), kSeparator);
}

TableViewCell::TableViewCell(QString icon, const QString& title, QString description, QWidget* parent)
    : SettingsCell(std::move(icon), 40, title, std::move(description), parent) {}

TableViewCell2::TableViewCell2(QString icon, const QString& title, QWidget* parent)
    : SettingsCell(std::move(icon), 30, title, {}, parent) {}

}  // namespace tempello::settings
