#include "app/camera/HVFinderView.h"

#include "app/kit/Colors.h"
#include "app/model/Palette.h"
#include "platform/system/SelectionFeedback.h"

#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tempello {

namespace {

QPen strokePen(QColor color, double width) {
  QPen pen(color, width);
  pen.setCapStyle(Qt::RoundCap);
  return pen;
}

// Replaces `layer` (if any) by a new one over `view` drawing `path` with `pen`.
QGraphicsPathItem* replaceLayer(QGraphicsPathItem* layer, QGraphicsWidget* view, const QPainterPath& path,
                                const QPen& pen) {
  delete layer;
  auto* replacement = new QGraphicsPathItem(path, view);
  replacement->setPen(pen);
  return replacement;
}

}  // namespace

HVFinderView::HVFinderView(system::SelectionFeedback& feedbackGenerator, QGraphicsItem* parent)
    : QGraphicsWidget(parent),
      feedbackGenerator_(feedbackGenerator),
      movingView_(new QGraphicsWidget(this)),
      staticView_(new QGraphicsWidget(this)) {
  setVisible(false);
  resize(kSide, kSide);
}

// Both views fill the level view; the moving one turns about its centre.
void HVFinderView::resizeEvent(QGraphicsSceneResizeEvent* event) {
  QGraphicsWidget::resizeEvent(event);
  for (QGraphicsWidget* view : {staticView_, movingView_}) view->setGeometry(rect());
  movingView_->setTransformOriginPoint(rect().center());
  drawReticle();
  drawLevelLine();
}

void HVFinderView::updateLevel(double radians) {
  const double degrees = radians * 180 / std::numbers::pi;
  movingView_->setRotation(degrees);
  const double whole = std::round(degrees);
  if (std::find(highlihgtAngles.begin(), highlihgtAngles.end(), whole) != highlihgtAngles.end()) {
    if (feedbackCount_ == 0) feedbackGenerator_.selectionChanged();
    movingShapeLayer_->setPen(strokePen(toQColor(HVRawColors::accent), 2));
    feedbackCount_ += 1;
  } else {
    feedbackCount_ = 0;
    movingShapeLayer_->setPen(strokePen(Qt::white, 1));
  }
}

void HVFinderView::drawReticle() {
  const QPointF c = rect().center();
  QPainterPath path;
  for (const QPointF direction : {QPointF(0, -1), QPointF(0, 1), QPointF(-1, 0), QPointF(1, 0)}) {
    path.moveTo(c + direction * 25);
    path.lineTo(c + direction * 45);
  }
  staticShapeLayer_ = replaceLayer(staticShapeLayer_, staticView_, path, strokePen(toQColor(HVRawColors::white60), 1));
}

void HVFinderView::drawLevelLine() {
  const QPointF c = rect().center();
  QPainterPath path;
  for (const double side : {-1.0, 1.0}) {
    path.moveTo(c.x() + side * 20, c.y());
    path.lineTo(c.x() + side * 45, c.y());
    path.moveTo(c.x() + side * 20, c.y() - 3);
    path.lineTo(c.x() + side * 20, c.y() + 3);
  }
  movingShapeLayer_ = replaceLayer(movingShapeLayer_, movingView_, path, strokePen(Qt::transparent, 1));
}

}  // namespace tempello
