#include "app/controls/HVButton.h"

#include <QPainter>

#include "app/kit/Icons.h"

namespace tempello {

HVButton::HVButton(QGraphicsItem* parent) : TapTarget(parent) {
  setPreferredSize(44, 44);
  resize(preferredSize());
}

void HVButton::setImages(const QString& normal, const QString& selected) {
  normal_ = normal;
  selected_ = selected;
  update();
}

QString HVButton::currentImage() const { return isSelected_ && !selected_.isEmpty() ? selected_ : normal_; }

void HVButton::setSelected(bool selected) {
  if (selected == isSelected_) return;
  isSelected_ = selected;
  update();
  emit selectedChanged(selected);
}

void HVButton::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  const QString image = currentImage();
  if (image.isEmpty()) return;
  rotation_.apply(painter, rect());
  drawIcon(painter, image, rect());
}

}  // namespace tempello
