#include "app/controls/HVCameraSettingView.h"

#include <QBrush>
#include <QGraphicsSimpleTextItem>
#include <QPainter>

#include "app/kit/Fonts.h"

namespace tempello {

HVCameraSettingView::HVCameraSettingView(const QString& id, QGraphicsItem* parent)
    : TapTarget(parent),
      id_(id),
      nameLabel_(new QGraphicsSimpleTextItem(id, this)),
      valueLabel_(new QGraphicsSimpleTextItem(this)) {
  nameLabel_->setFont(systemFont(16, QFont::Normal));
  valueLabel_->setFont(systemFont(12, QFont::Thin));
  setTextColor(Qt::white);
  setPreferredSize(60, 45);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QString HVCameraSettingView::nameText() const { return nameLabel_->text(); }

QString HVCameraSettingView::valueText() const { return valueLabel_->text(); }

void HVCameraSettingView::setValueText(const QString& text) {
  valueLabel_->setText(text);
  layOutLabels();
}

void HVCameraSettingView::setTextColor(const QColor& color) {
  nameLabel_->setBrush(color);
  valueLabel_->setBrush(color);
}

QColor HVCameraSettingView::textColor() const { return nameLabel_->brush().color(); }

void HVCameraSettingView::setBackgroundColor(const QColor& color) {
  background_ = color;
  update();
}

void HVCameraSettingView::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  if (background_.alpha() > 0) painter->fillRect(rect(), background_);
}

void HVCameraSettingView::resizeEvent(QGraphicsSceneResizeEvent* event) {
  TapTarget::resizeEvent(event);
  layOutLabels();
}

// The name above the value, the pair centred in the cell.
void HVCameraSettingView::layOutLabels() {
  const QRectF name = nameLabel_->boundingRect();
  const QRectF value = valueLabel_->boundingRect();
  const QRectF box = rect();
  const qreal top = box.center().y() - (name.height() + value.height()) / 2;
  nameLabel_->setPos(box.center().x() - name.width() / 2, top);
  valueLabel_->setPos(box.center().x() - value.width() / 2, top + name.height());
}

}  // namespace tempello
