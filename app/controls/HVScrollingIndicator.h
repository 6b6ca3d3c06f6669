#pragma once

#include <QGraphicsWidget>
#include <QList>

#include <deque>
#include <functional>

#include "app/kit/PhasedAnimation.h"

class QGraphicsLineItem;
class QGraphicsRectItem;

namespace tempello {

// The ruler of a scroll wheel: ticks for steps 0 … count, HVDimensions::wheelStep apart, that
// scroll sideways under the owner's fixed centre mark. Tick 0 sits at half the view's width
// in the content, so at offset 0 it is in the middle, and at the largest offset,
// count × wheelStep, tick count is. The offset never leaves that range: no bounce.
//
// Routes that move the ruler:
// - dragging with a finger or the mouse moves the content with the pointer (dragging left
//   brings higher steps to the middle); the release reports its velocity, and a fling
//   coasts with a constant friction until it stops or reaches an end;
// - a mouse wheel notch (angle 120; smaller trackpad deltas add up to notches) moves one
//   step: rolling down or scrolling right (a negative delta) goes to the next higher step,
//   rolling up or scrolling left to the lower one;
// - the right arrow key moves to the next higher step, the left arrow to the lower one,
//   while the ruler has focus (a click gives it focus);
// - setContentOffsetX() from the owner.
// Each of them reports every change of the offset through didScroll. Wheel and key steps land
// on a whole step at once.
//
// Coasting and animated moves play on a frame timer; tick() and finishAnimations() play them
// without it.
class HVScrollingIndicator : public QGraphicsWidget {
  Q_OBJECT

 public:
  // Points per second that a coasting ruler loses every second.
  static constexpr double kDeceleration = 1500;
  // How long an animated setContentOffsetX() takes.
  static constexpr double kAnimationSeconds = 0.3;
  // A release this long after the pointer last moved is a lift without a fling.
  static constexpr double kStillSeconds = 0.05;
  // The release velocity is measured over the pointer's movement in this last stretch of time.
  static constexpr double kVelocityWindowSeconds = 0.1;

  // Seconds on a monotonic clock.
  using Clock = std::function<double()>;

  explicit HVScrollingIndicator(QGraphicsItem* parent = nullptr);

  // Replaces the ruler with one of steps 0 … count; the offset is kept within the new range.
  void drawTicks(int count);
  int tickCount() const { return count_; }
  // Tick i at index i, in the content's coordinates.
  QList<QGraphicsLineItem*> ticks() const { return ticks_; }
  // The content's x of tick 0, half the view's width.
  qreal firstLineXPosition() const { return size().width() / 2; }
  // The width of the scrollable content: the view's width and the ruler's length.
  qreal contentSizeX() const;
  qreal maximumOffsetX() const;

  qreal contentOffsetX() const { return offsetX_; }
  // Moves to `x`, brought within [0, maximumOffsetX()]. Stops any coasting or earlier animation.
  void setContentOffsetX(qreal x, bool animated = false);

  bool isDragging() const { return dragging_; }
  bool isDecelerating() const { return decelerating_; }
  // Coasting or an animated move is under way.
  bool isMoving() const { return motion_.isRunning(); }
  // Plays coasting and animated moves `seconds` further.
  void tick(double seconds);
  // Plays them, and the moves their signals start, to the end.
  void finishAnimations();

  // The clock that times the pointer's movement for the release velocity; a steady clock by
  // default.
  void setClock(Clock clock);

 signals:
  // The offset changed, by any route.
  void didScroll(qreal offsetX);
  // A drag ended; `velocityX` is the offset's speed at the release in points per second
  // (positive towards higher steps), exactly 0 when the pointer stood still before lifting.
  void willEndDragging(qreal velocityX);
  // A fling's coasting stopped.
  void didEndDecelerating();

 protected:
  void resizeEvent(QGraphicsSceneResizeEvent* event) override;
  void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
  void ungrabMouseEvent(QEvent* event) override;
  void wheelEvent(QGraphicsSceneWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  struct Sample {
    double time;
    qreal offsetX;
  };

  // Moves the content to `x` within range and reports a change.
  void moveTo(qreal x);
  // Moves `steps` whole steps from the step nearest the current offset.
  void stepBy(int steps);
  void dragTo(qreal pointerX);
  void endDrag(double velocityX);
  double releaseVelocity() const;
  void coast(double velocityX);
  void stopMotion();

  int count_ = 0;
  qreal offsetX_ = 0;
  // Child of this item; moved by -offset. Holds the current tick layer.
  QGraphicsRectItem* content_;
  QGraphicsRectItem* tickLayer_ = nullptr;
  QList<QGraphicsLineItem*> ticks_;

  bool dragging_ = false;
  qreal pressPointerX_ = 0;
  qreal pressOffsetX_ = 0;
  double lastMoveTime_ = 0;
  std::deque<Sample> samples_;
  Clock clock_;

  int wheelRemainder_ = 0;
  bool decelerating_ = false;
  PhasedAnimation motion_;
};

}  // namespace tempello
