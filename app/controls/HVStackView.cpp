#include "app/controls/HVStackView.h"

#include <algorithm>

namespace tempello {
namespace {

HVButton* makeToggle(const char* normal, const char* selected, QGraphicsItem* row) {
  auto* button = new HVButton(row);
  button->setImages(QString::fromLatin1(normal), QString::fromLatin1(selected));
  return button;
}

}  // namespace

HVStackView::HVStackView(bool isSmallScreen, QGraphicsItem* parent)
    : QGraphicsWidget(parent),
      fpButton_(makeToggle("fpeaking", "fpeaking_selected", this)),
      histoButton_(makeToggle("histogram", "histogram_selected", this)),
      zsButton_(makeToggle("zebra", "zebra_selected", this)) {
  for (HVButton* toggle : {fpButton_, histoButton_, zsButton_}) {
    QObject::connect(toggle, &HVButton::selectedChanged, this, [this] { showToggles(); });
  }
  setPreferredSize(200, 50);
  setSmallScreen(isSmallScreen);
  resize(preferredSize());
  layOut();
}

void HVStackView::setSmallScreen(bool isSmallScreen) {
  isSmallScreen_ = isSmallScreen;
  showToggles();
}

void HVStackView::showToggles() {
  for (HVButton* toggle : {fpButton_, histoButton_, zsButton_}) {
    toggle->setVisible(!isSmallScreen_ || toggle->isSelected());
  }
}

void HVStackView::resizeEvent(QGraphicsSceneResizeEvent* event) {
  QGraphicsWidget::resizeEvent(event);
  layOut();
}

// Square toggles as tall as the row (at most as wide as a third of it), centred vertically.
void HVStackView::layOut() {
  const QRectF row = rect();
  const qreal side = std::min(row.height(), row.width() / 3);
  const qreal top = row.center().y() - side / 2;
  fpButton_->setGeometry(row.left(), top, side, side);
  histoButton_->setGeometry(row.center().x() - side / 2, top, side, side);
  zsButton_->setGeometry(row.right() - side, top, side, side);
}

}  // namespace tempello
