#include "app/controls/HVIndicatorView.h"

#include <QGraphicsLineItem>
#include <QLinearGradient>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

#include "app/kit/Colors.h"

namespace tempello {
namespace {

constexpr double kStep = HVDimensions::wheelStep;
const QColor kBackground(0, 0, 0, 128);

QGraphicsRectItem* makeFade(QGraphicsItem* parent) {
  auto* fade = new QGraphicsRectItem(parent);
  fade->setPen(Qt::NoPen);
  fade->setAcceptedMouseButtons(Qt::NoButton);
  fade->setZValue(1);
  return fade;
}

// From the background at `opaqueX` to clear at `clearX`, across the item.
QBrush fadeBrush(qreal opaqueX, qreal clearX) {
  QLinearGradient gradient(opaqueX, 0, clearX, 0);
  gradient.setColorAt(0, kBackground);
  gradient.setColorAt(1, Qt::transparent);
  return gradient;
}

}  // namespace

HVIndicatorView::HVIndicatorView(system::SelectionFeedback& feedback, QGraphicsItem* parent)
    : QGraphicsWidget(parent),
      feedback_(feedback),
      scrollerIndicator_(new HVScrollingIndicator(this)),
      overlaySx_(makeFade(this)),
      overlayDx_(makeFade(this)),
      stroke_(new QGraphicsLineItem(this)) {
  QPen pen(toQColor(HVRawColors::accent), 3);
  pen.setCapStyle(Qt::RoundCap);
  stroke_->setPen(pen);
  stroke_->setAcceptedMouseButtons(Qt::NoButton);
  stroke_->setZValue(2);

  connect(scrollerIndicator_, &HVScrollingIndicator::didScroll, this, &HVIndicatorView::onDidScroll);
  connect(scrollerIndicator_, &HVScrollingIndicator::willEndDragging, this, [this](qreal velocityX) {
    if (velocityX == 0) settle();
  });
  connect(scrollerIndicator_, &HVScrollingIndicator::didEndDecelerating, this, &HVIndicatorView::settle);
}

void HVIndicatorView::drawTicks(int count) {
  quiet_ = true;
  scrollerIndicator_->drawTicks(count);
  quiet_ = false;
}

void HVIndicatorView::drawCentreMark() {
  const QPointF centre = rect().center();
  const qreal half = HVDimensions::wheelMarkHeight / 2;
  stroke_->setLine(centre.x(), centre.y() - half, centre.x(), centre.y() + half);
}

void HVIndicatorView::showStep(double step) {
  quiet_ = true;
  scrollerIndicator_->setContentOffsetX(step * kStep);
  quiet_ = false;
}

void HVIndicatorView::setSideInsets(qreal inset) {
  sideInsets_ = inset;
  layOut();
}

void HVIndicatorView::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  painter->fillRect(rect(), kBackground);
}

void HVIndicatorView::resizeEvent(QGraphicsSceneResizeEvent* event) {
  QGraphicsWidget::resizeEvent(event);
  layOut();
}

void HVIndicatorView::layOut() {
  const QRectF box = rect();
  const qreal inset = std::clamp(sideInsets_, 0.0, box.width() / 2);
  const QRectF ruler = box.adjusted(inset, 0, -inset, 0);
  scrollerIndicator_->setGeometry(ruler);

  const qreal fadeWidth = std::min(kFadeWidth, ruler.width() / 2);
  overlaySx_->setRect(ruler.left(), ruler.top(), fadeWidth, ruler.height());
  overlaySx_->setBrush(fadeBrush(ruler.left(), ruler.left() + fadeWidth));
  overlayDx_->setRect(ruler.right() - fadeWidth, ruler.top(), fadeWidth, ruler.height());
  overlayDx_->setBrush(fadeBrush(ruler.right(), ruler.right() - fadeWidth));
  drawCentreMark();
}

void HVIndicatorView::onDidScroll(qreal offsetX) {
  const int step = static_cast<int>(std::lround(std::abs(offsetX) / kStep));
  const bool changed = step != distanceDiscrete_;
  distanceDiscrete_ = step;
  if (quiet_) return;
  if (changed) feedback_.selectionChanged();
  emit stepSelected(step);
}

void HVIndicatorView::settle() { scrollerIndicator_->setContentOffsetX(distanceDiscrete_ * kStep, true); }

}  // namespace tempello
