#include "app/controls/HVScrollingIndicator.h"

#include <QElapsedTimer>
#include <QGraphicsLineItem>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QKeyEvent>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/kit/Colors.h"

namespace tempello {
namespace {

constexpr double kStep = HVDimensions::wheelStep;
constexpr int kWheelNotch = 120;

HVScrollingIndicator::Clock steadyClock() {
  auto timer = std::make_shared<QElapsedTimer>();
  timer->start();
  return [timer] { return timer->nsecsElapsed() / 1e9; };
}

}  // namespace

HVScrollingIndicator::HVScrollingIndicator(QGraphicsItem* parent)
    : QGraphicsWidget(parent), content_(new QGraphicsRectItem(this)), clock_(steadyClock()) {
  content_->setPen(Qt::NoPen);
  setFlag(ItemClipsChildrenToShape);
  setFocusPolicy(Qt::ClickFocus);
  setAcceptedMouseButtons(Qt::LeftButton);
  drawTicks(0);
}

void HVScrollingIndicator::drawTicks(int count) {
  count_ = std::max(count, 0);
  delete tickLayer_;
  ticks_.clear();
  tickLayer_ = new QGraphicsRectItem(content_);
  tickLayer_->setPen(Qt::NoPen);

  const qreal middle = size().height() / 2;
  for (int i = 0; i <= count_; ++i) {
    const bool major = i % 4 == 0;
    const qreal half = (major ? HVDimensions::wheelMajorTickHeight : HVDimensions::wheelMinorTickHeight) / 2;
    const qreal x = firstLineXPosition() + i * kStep;
    auto* tick = new QGraphicsLineItem(x, middle - half, x, middle + half, tickLayer_);
    QPen pen(toQColor(major ? HVRawColors::white : HVRawColors::white60), 1.5);
    pen.setCapStyle(Qt::RoundCap);
    tick->setPen(pen);
    ticks_.append(tick);
  }
  content_->setRect(0, 0, contentSizeX(), size().height());
  moveTo(offsetX_);
}

qreal HVScrollingIndicator::contentSizeX() const { return size().width() + maximumOffsetX(); }

qreal HVScrollingIndicator::maximumOffsetX() const { return count_ * kStep; }

void HVScrollingIndicator::setContentOffsetX(qreal x, bool animated) {
  stopMotion();
  const qreal target = std::clamp(x, 0.0, maximumOffsetX());
  if (!animated || target == offsetX_) {
    moveTo(target);
    return;
  }
  auto from = std::make_shared<qreal>(offsetX_);
  motion_.start({{kAnimationSeconds, [this, from] { *from = offsetX_; },
                  [this, from, target](double progress) { moveTo(*from + (target - *from) * easeInOut(progress)); },
                  {}}});
}

void HVScrollingIndicator::tick(double seconds) { motion_.tick(seconds); }

void HVScrollingIndicator::finishAnimations() { motion_.finish(); }

void HVScrollingIndicator::setClock(Clock clock) { clock_ = std::move(clock); }

void HVScrollingIndicator::resizeEvent(QGraphicsSceneResizeEvent* event) {
  QGraphicsWidget::resizeEvent(event);
  drawTicks(count_);  // tick 0 follows the middle
}

void HVScrollingIndicator::mousePressEvent(QGraphicsSceneMouseEvent* event) {
  stopMotion();
  setFocus(Qt::MouseFocusReason);
  dragging_ = true;
  pressPointerX_ = event->pos().x();
  pressOffsetX_ = offsetX_;
  lastMoveTime_ = clock_();
  samples_ = {{lastMoveTime_, offsetX_}};
  event->accept();
}

void HVScrollingIndicator::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
  if (dragging_) dragTo(event->pos().x());
}

void HVScrollingIndicator::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
  if (!dragging_) return;
  dragTo(event->pos().x());
  endDrag(releaseVelocity());
}

void HVScrollingIndicator::ungrabMouseEvent(QEvent* event) {
  // A drag taken away (another grab, a hidden item) ends without a fling.
  if (dragging_) endDrag(0);
  QGraphicsWidget::ungrabMouseEvent(event);
}

// As on the desktop's sliders, rolling the wheel up takes the next step (a
// higher value) and down the one before; scrolling sideways follows the
// ruler, right for the next step.
void HVScrollingIndicator::wheelEvent(QGraphicsSceneWheelEvent* event) {
  const int towardsNext = event->orientation() == Qt::Vertical ? event->delta() : -event->delta();
  wheelRemainder_ += towardsNext;
  const int notches = wheelRemainder_ / kWheelNotch;
  wheelRemainder_ -= notches * kWheelNotch;
  if (notches != 0) stepBy(notches);
  event->accept();
}

void HVScrollingIndicator::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Right:
      stepBy(1);
      break;
    case Qt::Key_Left:
      stepBy(-1);
      break;
    default:
      QGraphicsWidget::keyPressEvent(event);
      return;
  }
  event->accept();
}

void HVScrollingIndicator::moveTo(qreal x) {
  const qreal clamped = std::clamp(x, 0.0, maximumOffsetX());
  content_->setPos(-clamped, 0);
  if (clamped == offsetX_) return;
  offsetX_ = clamped;
  emit didScroll(offsetX_);
}

void HVScrollingIndicator::stepBy(int steps) {
  stopMotion();
  const long current = std::lround(offsetX_ / kStep);
  moveTo(std::clamp<long>(current + steps, 0, count_) * kStep);
}

void HVScrollingIndicator::dragTo(qreal pointerX) {
  const qreal before = offsetX_;
  moveTo(pressOffsetX_ - (pointerX - pressPointerX_));
  const double now = clock_();
  if (offsetX_ != before) lastMoveTime_ = now;
  samples_.push_back({now, offsetX_});
  while (samples_.size() > 2 && samples_[1].time <= now - kVelocityWindowSeconds) samples_.pop_front();
}

void HVScrollingIndicator::endDrag(double velocityX) {
  dragging_ = false;
  samples_.clear();
  emit willEndDragging(velocityX);
  if (velocityX != 0) coast(velocityX);
}

double HVScrollingIndicator::releaseVelocity() const {
  const double now = clock_();
  if (samples_.size() < 2 || now - lastMoveTime_ > kStillSeconds) return 0;
  // From the newest sample at least a window old (or the oldest there is) to the release.
  const Sample& from = samples_.front();
  const Sample& to = samples_.back();
  const double seconds = to.time - from.time;
  return seconds > 0 ? (to.offsetX - from.offsetX) / seconds : 0;
}

// Slows at kDeceleration until the speed is gone or an end is reached.
void HVScrollingIndicator::coast(double velocityX) {
  const qreal start = offsetX_;
  const double speed = std::abs(velocityX);
  const double direction = velocityX > 0 ? 1 : -1;
  const double freeDistance = speed * speed / (2 * kDeceleration);
  const qreal edge = direction > 0 ? maximumOffsetX() : 0;
  const double roomToEdge = std::abs(edge - start);
  // Time to stop freely, or to reach the edge: roomToEdge = speed t - deceleration t² / 2.
  const double seconds = freeDistance <= roomToEdge
                             ? speed / kDeceleration
                             : (speed - std::sqrt(speed * speed - 2 * kDeceleration * roomToEdge)) / kDeceleration;
  const qreal end = start + direction * std::min(freeDistance, roomToEdge);

  stopMotion();
  decelerating_ = true;
  motion_.start({{seconds, {},
                  [this, start, speed, direction, seconds](double progress) {
                    const double t = progress * seconds;
                    moveTo(start + direction * (speed * t - kDeceleration * t * t / 2));
                  },
                  [this, end] {
                    moveTo(end);
                    decelerating_ = false;
                    emit didEndDecelerating();
                  }}});
}

void HVScrollingIndicator::stopMotion() {
  motion_.stop();
  decelerating_ = false;
}

}  // namespace tempello
