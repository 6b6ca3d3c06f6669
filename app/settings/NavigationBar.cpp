#include "app/settings/NavigationBar.h"

#include "app/kit/Colors.h"
#include "app/kit/Fonts.h"
#include "app/kit/IconWidgets.h"

#include <QLabel>

namespace tempello::settings {

namespace {
constexpr int kEdgeInset = 12;
constexpr int kButtonSide = 30;
}  // namespace

NavigationBar::NavigationBar(const QString& title, QWidget* parent) : QWidget(parent), title_(new QLabel(title, this)) {
  setFixedHeight(kHeight);
  setAutoFillBackground(true);
  QPalette colors = palette();
  colors.setColor(QPalette::Window, toQColor(HVRawColors::background));
  colors.setColor(QPalette::WindowText, Qt::white);
  setPalette(colors);
  title_->setFont(systemFont(17, QFont::DemiBold));
  title_->setAlignment(Qt::AlignCenter);
}

QString NavigationBar::title() const { return title_->text(); }

IconButton* NavigationBar::setLeadingButton(const QString& icon, const QString& accessibleName) {
  Q_ASSERT(!leading_);
  leading_ = new IconButton(icon, Qt::white, accessibleName, this);
  place();
  return leading_;
}

IconButton* NavigationBar::setTrailingButton(const QString& icon, const QString& accessibleName) {
  Q_ASSERT(!trailing_);
  trailing_ = new IconButton(icon, Qt::white, accessibleName, this);
  place();
  return trailing_;
}

void NavigationBar::resizeEvent(QResizeEvent*) { place(); }

void NavigationBar::place() {
  const int buttonTop = (height() - kButtonSide) / 2;
  if (leading_) leading_->setGeometry(kEdgeInset, buttonTop, kButtonSide, kButtonSide);
  if (trailing_) trailing_->setGeometry(width() - kEdgeInset - kButtonSide, buttonTop, kButtonSide, kButtonSide);
  // The title keeps clear of both sides' buttons so that it stays centred.
  const int side = kEdgeInset + kButtonSide + kEdgeInset;
  title_->setGeometry(side, 0, std::max(0, width() - 2 * side), height());
}

}  // namespace tempello::settings
