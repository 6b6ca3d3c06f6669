#include "app/gallery/BottomBar.h"

#include "app/kit/Colors.h"
#include "app/gallery/BarButtons.h"

#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace tempello::gallery {

namespace {
constexpr int kEdgeInset = 5;
constexpr int kTopInset = 5;
const QSize kLabelSize(100, 40);
}  // namespace

BottomBar::BottomBar(QWidget* parent)
    : QWidget(parent),
      trashButton_(makeBarButton("trash", tr("Delete"), this)),
      selectItemsLabel_(new QLabel(tr("Select Items"), this)),
      shareButton_(makeBarButton("square.and.arrow.up", tr("Share"), this)) {
  selectItemsLabel_->setObjectName("selectItemsLabel");
  selectItemsLabel_->setFixedSize(kLabelSize);
  selectItemsLabel_->setAlignment(Qt::AlignCenter);
  selectItemsLabel_->setStyleSheet(QStringLiteral("color: %1;").arg(toQColor(HVRawColors::accent).name()));
  setFixedHeight(kHeight);
}

void BottomBar::resizeEvent(QResizeEvent*) {
  trashButton_->move(kEdgeInset, kTopInset);
  selectItemsLabel_->move((width() - selectItemsLabel_->width()) / 2, kTopInset);
  shareButton_->move(width() - kEdgeInset - shareButton_->width(), kTopInset);
}

void BottomBar::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), toQColor(HVRawColors::surface));
}

}  // namespace tempello::gallery
