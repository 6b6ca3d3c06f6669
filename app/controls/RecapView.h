#pragma once

#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>

#include "app/controls/CaptureView.h"
#include "app/controls/HVButton.h"
#include "app/controls/HVIndicatorView.h"
#include "app/kit/PhasedAnimation.h"
#include "app/kit/RoundedPanel.h"
#include "app/model/CaptureSettings.h"

class QGraphicsEllipseItem;
class QGraphicsPathItem;
class QGraphicsSimpleTextItem;

namespace tempello {

// The time-lapse setup panel above the bottom bar. Compact (hidden) it sums up the capture
// plan in three columns, FRAMES, INTERVAL and EFFECTS; opened (showing) it grows and edits the
// setting of the tapped column on a scroll wheel, with the blur and trails buttons beside the
// wheel for EFFECTS; while a capture runs (recording) it counts the frames taken of the total.
//
// The panel owns the plan and writes the resulting capture and movie durations into the
// readout it is linked to. State changes animate over kAnimationSeconds on a frame timer;
// tick() and finishAnimations() play them without it. A setViewState() that arrives while a
// change is still under way first finishes that change (its end state and its completion),
// then starts its own, so every completion runs exactly once whatever the order of calls.
// Use from the main thread, except updateProgress().
class RecapView : public RoundedPanel {
  Q_OBJECT

 public:
  static constexpr double kAnimationSeconds = 0.2;
  // How much the open editor adds to the compact panel, about its bottom centre.
  static constexpr qreal kExpandWidth = 60;
  static constexpr qreal kExpandHeight = 50;
  // The wheel's side insets: room for the effect buttons beside it for EFFECTS.
  static constexpr qreal kWheelInset = 20;
  static constexpr qreal kEffectsWheelInset = 80;

  explicit RecapView(system::SelectionFeedback& feedback = system::SelectionFeedback::shared(),
                     QGraphicsItem* parent = nullptr);

  const CapturePlan& plan() const { return plan_; }
  // A whole plan at once (a stored or scripted one; the wheel's frame counts
  // need not hold): the labels, the effect buttons, the wheel and the readout
  // follow.
  void setPlan(const CapturePlan& plan);
  ViewState currentViewState() const { return state_; }
  // The editor's enlarged layout is in place.
  bool isExpanded() const { return isExpanded_; }
  RecapViewSetting recapViewSetting() const { return setting_; }

  // Weak links: the bottom bar's time-lapse button and the readout.
  void setTimeLapseButton(HVButton* button) { timeLapseButton_ = button; }
  HVButton* timeLapseButton() const { return timeLapseButton_; }
  // Also writes the current plan's durations into the readout.
  void setCaptureView(CaptureView* captureView);
  CaptureView* captureView() const { return captureView_; }

  // The compact rectangle the camera screen's layout gives the panel; the open editor grows
  // from it. A new rectangle keeps the current expansion.
  void setRestingGeometry(const QRectF& rect);
  QRectF restingGeometry() const { return rest_; }

  // hidden → showing opens the editor, showing → hidden closes it, showing → recording closes
  // it and then shows the counters, hidden → recording shows the counters, and recording
  // leaves them for hidden whatever the target. `completion` runs once the change is in place
  // (at once when there is none to make).
  void setViewState(ViewState target, std::function<void()> completion = {});
  // Shows `count` of `total`, each padded with "0" to four digits, never cut. Callable from
  // any thread: the labels change on the main thread.
  void updateProgress(std::int64_t count, std::int64_t total);
  // A tap on a column. Hidden: marks the time-lapse button selected and opens the editor on
  // that setting, with the readout showing. Showing: edits that setting instead. Recording:
  // ignored.
  void selectSetting(RecapViewSetting setting);
  // The effect buttons: the unselected one takes the selection and sets the stacking effect.
  void selectBlur();
  void selectTrailing();

  HVIndicatorView* wheel() const { return wheel_; }
  QGraphicsSimpleTextItem* indicatorLabel() const { return indicatorLabel_; }
  HVButton* blurButton() const { return blurButton_; }
  HVButton* trailButton() const { return trailButton_; }
  TapTarget* column(RecapViewSetting setting) const { return columns_[index(setting)].tapTarget; }
  QGraphicsSimpleTextItem* caption(RecapViewSetting setting) const { return columns_[index(setting)].caption; }
  QGraphicsSimpleTextItem* valueLabel(RecapViewSetting setting) const { return columns_[index(setting)].value; }
  // The black highlight behind the caption being edited.
  QGraphicsPathItem* highlight() const { return highlight_; }
  QGraphicsSimpleTextItem* countLabel() const { return countLabel_; }
  QGraphicsSimpleTextItem* totalLabel() const { return totalLabel_; }
  QGraphicsEllipseItem* counterDot() const { return dot_; }

  bool isAnimating() const { return transition_.isRunning() || wheel_->scrollerIndicator()->isMoving(); }
  void tick(double seconds);
  void finishAnimations();

 signals:
  void planChanged();

 protected:
  void resizeEvent(QGraphicsSceneResizeEvent* event) override;

 private:
  struct Column {
    TapTarget* tapTarget;
    QGraphicsSimpleTextItem* caption;
    QGraphicsSimpleTextItem* value;
  };
  // Everything a state change animates.
  struct Look {
    qreal expansion;        // 0 compact, 1 editor
    qreal cornerRadius;
    qreal alpha;
    QColor background;
    qreal framesValueAlpha;
    qreal otherValuesAlpha;   // INTERVAL's and EFFECTS' values
    qreal otherCaptionsAlpha;  // INTERVAL's and EFFECTS' captions
    qreal firstSeparatorAlpha;
    qreal secondSeparatorAlpha;
    qreal captionLift;     // 0 over the values, 1 at the top of the editor
    qreal editorAlpha;     // the wheel, its label and the highlight
    qreal effectsAlpha;    // the effect buttons
    qreal countersAlpha;   // the counters and their dot
    qreal framesCaptionShift;  // 0 over its value, 1 beside the counters
    qreal highlightColumn;     // 0 FRAMES … 2 EFFECTS
  };
  static Look mixLooks(const Look& from, const Look& to, double progress);
  Look compactLook() const;
  Look editorLook(bool faded) const;
  Look recordingLook() const;

  static constexpr std::size_t index(RecapViewSetting setting) { return static_cast<std::size_t>(setting); }
  // A phase animating to the look `target` gives when it begins, then running `end`.
  PhasedAnimation::Phase toLook(std::function<Look()> target, std::function<void()> end);
  PhasedAnimation::Phase closePhase(std::function<void()> end);
  PhasedAnimation::Phase enterRecordingPhase(std::function<void()> completion);

  void applyLook(const Look& look);
  void layOut();
  void setColumnsTouchable(bool touchable);
  void setSetting(RecapViewSetting setting);
  void paintCaptions(bool highlightEdited);
  // The wheel's range and position for the current setting.
  void redrawWheel();
  void applyStep(int step);
  void refreshLabels();

  CapturePlan plan_;
  ViewState state_ = ViewState::hidden;
  bool isExpanded_ = false;
  RecapViewSetting setting_ = RecapViewSetting::Frames;
  QPointer<HVButton> timeLapseButton_;
  QPointer<CaptureView> captureView_;
  QRectF rest_;
  Look look_;
  PhasedAnimation transition_;

  // Children of this item; the scene graph owns them.
  std::array<Column, 3> columns_;
  std::array<QGraphicsPathItem*, 2> separators_;
  QGraphicsPathItem* highlight_;
  HVIndicatorView* wheel_;
  QGraphicsSimpleTextItem* indicatorLabel_;
  HVButton* blurButton_;
  HVButton* trailButton_;
  QGraphicsSimpleTextItem* countLabel_;
  QGraphicsSimpleTextItem* totalLabel_;
  QGraphicsEllipseItem* dot_;
};

}  // namespace tempello
