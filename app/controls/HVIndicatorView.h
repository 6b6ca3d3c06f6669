#pragma once

#include <QGraphicsWidget>

#include "app/controls/HVScrollingIndicator.h"
#include "platform/system/SelectionFeedback.h"

class QGraphicsLineItem;
class QGraphicsRectItem;

namespace tempello {

// The scroll wheel: a ruler (scrollerIndicator) that scrolls under a fixed accent centre mark,
// on half-transparent black, faded out towards both ends of the ruler.
//
// It keeps the snapping protocol for every owner: at each movement of the ruler the step under
// the mark, |offset| / wheelStep rounded half away from zero, becomes distanceDiscrete(); a
// change of step plays one selection haptic however many ticks the movement crossed, and
// stepSelected reports the step so the owner applies its value. A drag lifted without a fling,
// and a fling that stopped coasting, glide to the nearest whole step.
class HVIndicatorView : public QGraphicsWidget {
  Q_OBJECT

 public:
  // The width of each edge fade.
  static constexpr double kFadeWidth = 105;

  explicit HVIndicatorView(system::SelectionFeedback& feedback = system::SelectionFeedback::shared(),
                           QGraphicsItem* parent = nullptr);

  HVScrollingIndicator* scrollerIndicator() const { return scrollerIndicator_; }

  // A ruler of steps 0 … count. Owners call showStep() next to place it; the redraw itself
  // neither plays the haptic nor reports a step.
  void drawTicks(int count);
  // Positions the fixed mark in the middle of the control; run when it is laid out.
  void drawCentreMark();
  // Places step `step` (fractions allowed) under the mark at once. The owner already holds
  // the value: no haptic, no stepSelected.
  void showStep(double step);
  // The step under the mark.
  int distanceDiscrete() const { return distanceDiscrete_; }

  // Insets the ruler by `inset` from both sides, leaving room for the owner's side controls.
  void setSideInsets(qreal inset);
  qreal sideInsets() const { return sideInsets_; }

  QGraphicsLineItem* centreMark() const { return stroke_; }
  // The left ("overlaySx") and right ("overlayDx") edge fades.
  QGraphicsRectItem* overlaySx() const { return overlaySx_; }
  QGraphicsRectItem* overlayDx() const { return overlayDx_; }

  void tick(double seconds) { scrollerIndicator_->tick(seconds); }
  void finishAnimations() { scrollerIndicator_->finishAnimations(); }

  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 signals:
  // The ruler moved; `step` is the step now under the mark.
  void stepSelected(int step);

 protected:
  void resizeEvent(QGraphicsSceneResizeEvent* event) override;

 private:
  void layOut();
  void onDidScroll(qreal offsetX);
  void settle();

  system::SelectionFeedback& feedback_;
  int distanceDiscrete_ = 0;
  // The owner moved the ruler itself: keep the step, report nothing.
  bool quiet_ = false;
  qreal sideInsets_ = 0;
  // Children of this item; the scene graph owns them.
  HVScrollingIndicator* scrollerIndicator_;
  QGraphicsRectItem* overlaySx_;
  QGraphicsRectItem* overlayDx_;
  QGraphicsLineItem* stroke_;
};

}  // namespace tempello
