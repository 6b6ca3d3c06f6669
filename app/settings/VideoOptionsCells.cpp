#include "app/settings/VideoOptionsCells.h"

#include "app/kit/Colors.h"
#include "app/kit/Fonts.h"
#include "app/kit/Icons.h"
#include "app/kit/IconWidgets.h"
#include "platform/defaults/UserDefaults.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace tempello::settings {

namespace {

constexpr int kLeadingInset = 20;
constexpr int kTrailingInset = 20;
const QColor kSwitchOffTrack(120, 120, 128, 100);
const QColor kPressedShade(255, 255, 255, 30);

QLabel* label(const QString& text, const QFont& font, QColor color, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(font);
  QPalette colors = label->palette();
  colors.setColor(QPalette::WindowText, color);
  label->setPalette(colors);
  return label;
}

}  // namespace

const char* preferenceKey(SwitchCellType type) {
  switch (type) {
    case SwitchCellType::backup:
      return UserDefaults::kBackupOn;
    case SwitchCellType::energy:
      return UserDefaults::kSaveEnergyOn;
  }
  return UserDefaults::kBackupOn;
}

SwitchControl::SwitchControl(QWidget* parent) : QAbstractButton(parent) {
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  resize(sizeHint());
}

QSize SwitchControl::sizeHint() const { return {51, 31}; }

void SwitchControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const qreal radius = track.height() / 2;
  QPainterPath trackPath;
  trackPath.addRoundedRect(track, radius, radius);
  painter.fillPath(trackPath, isChecked() ? toQColor(HVRawColors::accent) : kSwitchOffTrack);
  constexpr qreal kKnobInset = 2;
  const qreal knob = track.height() - 2 * kKnobInset;
  const qreal knobLeft = isChecked() ? track.right() - kKnobInset - knob : track.left() + kKnobInset;
  painter.setPen(Qt::NoPen);
  painter.setBrush(isDown() ? QColor(230, 230, 230) : QColor(Qt::white));
  painter.drawEllipse(QRectF(knobLeft, track.top() + kKnobInset, knob, knob));
}

SwitchCell::SwitchCell(const QString& icon, const QString& title, SwitchCellType type, QWidget* parent)
    : QWidget(parent),
      cellType_(type),
      locImageView_(new IconView(icon, Qt::white, this)),
      titleLabel_(label(title, systemFont(18, QFont::Light), Qt::white, this)),
      locSwitch_(new SwitchControl(this)) {
  locSwitch_->setAccessibleName(title);
}

void SwitchCell::resizeEvent(QResizeEvent*) {
  constexpr int kIconWidth = 50, kIconHeight = 30, kTitleGap = 20, kSwitchGap = 10;
  locImageView_->setGeometry(kLeadingInset, (height() - kIconHeight) / 2, kIconWidth, kIconHeight);
  const QSize switchSize = locSwitch_->sizeHint();
  const int switchLeft = width() - kTrailingInset - switchSize.width();
  locSwitch_->setGeometry(switchLeft, (height() - switchSize.height()) / 2, switchSize.width(), switchSize.height());
  const int titleLeft = kLeadingInset + kIconWidth + kTitleGap;
  titleLabel_->setGeometry(titleLeft, 0, std::max(0, switchLeft - kSwitchGap - titleLeft), height());
}

CaptureTableViewCell::CaptureTableViewCell(const QString& title, QWidget* parent) : QAbstractButton(parent) {
  setText(title);
  setAccessibleName(title);
  setCursor(Qt::PointingHandCursor);
}

void CaptureTableViewCell::setTickVisible(bool visible) {
  tickVisible_ = visible;
  update();
}

void CaptureTableViewCell::paintEvent(QPaintEvent*) {
  constexpr int kTickSide = 25;
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  if (isDown()) painter.fillRect(rect(), kPressedShade);
  const QFont font = systemFont(16, QFont::Light);
  painter.setFont(font);
  painter.setPen(Qt::white);
  const int textWidth = std::max(0, width() - kLeadingInset - kTrailingInset - kTickSide - kTrailingInset);
  painter.drawText(QRect(kLeadingInset, 0, textWidth, height()), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(font).elidedText(text(), Qt::ElideRight, textWidth));
  if (tickVisible_) {
    const QRectF tick(width() - kTrailingInset - kTickSide, (height() - kTickSide) / 2.0, kTickSide, kTickSide);
    drawIcon(&painter, QStringLiteral("checkmark.circle"), tick, toQColor(HVRawColors::accent));
  }
}

CaptureHeader::CaptureHeader(const QString& title, const QString& description, int height, QWidget* parent)
    : QWidget(parent),
      height_(height),
      headerTitle_(label(title, systemFont(18, QFont::Light), toQColor(HVRawColors::accent), this)),
      headerDescription_(label(description, systemFont(14, QFont::Thin), Qt::white, this)) {
  headerDescription_->setWordWrap(true);
  headerDescription_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setFixedHeight(height_);
}

void CaptureHeader::resizeEvent(QResizeEvent*) {
  constexpr int kTitleTop = 5, kDescriptionTrailingInset = 10;
  const int textWidth = std::max(0, width() - kLeadingInset);
  headerTitle_->setGeometry(kLeadingInset, kTitleTop, textWidth, headerTitle_->sizeHint().height());
  const int descriptionTop = headerTitle_->geometry().bottom() + 1;
  const int descriptionWidth = std::max(0, width() - kLeadingInset - kDescriptionTrailingInset);
  const int descriptionHeight = headerDescription_->heightForWidth(descriptionWidth);
  headerDescription_->setGeometry(kLeadingInset, descriptionTop, descriptionWidth, descriptionHeight);
  // The width does not follow the height, so growing settles at once.
  setFixedHeight(std::max(height_, descriptionTop + descriptionHeight));
}

}  // namespace tempello::settings
