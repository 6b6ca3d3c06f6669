#include "app/gallery/TopBar.h"

#include "app/kit/Colors.h"
#include "app/gallery/BarButtons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>

namespace tempello::gallery {

namespace {
constexpr int kEdgeInset = 15;
constexpr int kBottomInset = 5;
constexpr int kCornerRadius = 30;
const QSize kLabelSize(100, 40);
}  // namespace

TopBar::TopBar(QWidget* parent)
    : QWidget(parent),
      selectLabel_(new QPushButton(tr("Select"), this)),
      toCameraButton_(makeBarButton("camera.fill", tr("Camera"), this)) {
  selectLabel_->setObjectName("selectLabel");
  selectLabel_->setFlat(true);
  selectLabel_->setFocusPolicy(Qt::NoFocus);
  selectLabel_->setFixedSize(kLabelSize);
  selectLabel_->setStyleSheet(
      "QPushButton { color: white; border: none; background: transparent; text-align: left; font-size: 17px; }");
}

void TopBar::resizeEvent(QResizeEvent*) {
  const int top = height() - kBottomInset;
  selectLabel_->move(kEdgeInset, top - selectLabel_->height());
  toCameraButton_->move(width() - kEdgeInset - toCameraButton_->width(), top - toCameraButton_->height());
}

void TopBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath bar;
  bar.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
  painter.fillPath(bar, toQColor(HVRawColors::barSurface));
}

}  // namespace tempello::gallery
