#pragma once

#include <QString>

#include <functional>

#include "app/kit/PhasedAnimation.h"
#include "app/kit/RoundedPanel.h"
#include "app/model/CaptureSettings.h"
#include "platform/base/DeviceOrientation.h"

class QGraphicsRectItem;
class QGraphicsSimpleTextItem;

namespace tempello {

// The readout under the setup panel: "CAPTURE" over how long the planned capture takes and
// "OUTPUT" over the length of the movie it makes, split by a white rule. The setup panel
// writes the two values.
//
// States follow the panel's: hidden (full width, translucent), showing (narrowed and opaque
// beside the open editor), recording (narrowed and translucent). In landscape the readout
// keeps its width and only changes its translucency, and it does not take the recording look
// from hidden. Changes animate over kAnimationSeconds on a frame timer; tick() and
// finishAnimations() play them without it. A new setViewState() first finishes a change
// still under way, its completion included, so every completion runs exactly once.
class CaptureView : public RoundedPanel {
  Q_OBJECT

 public:
  static constexpr double kAnimationSeconds = 0.2;
  // The readout's alpha when hidden or recording.
  static constexpr qreal kTranslucentAlpha = 0.6;

  explicit CaptureView(QGraphicsItem* parent = nullptr);

  ViewState currentState() const { return state_; }
  // `completion` runs once the change is in place (at once when there is none to make).
  void setViewState(ViewState target, std::function<void()> completion = {});

  // Only chooses between the portrait and the landscape changes of setViewState().
  void setDeviceOrientation(DeviceOrientation orientation) { orientation_ = orientation; }
  DeviceOrientation deviceOrientation() const { return orientation_; }

  // The rectangle the camera screen's layout gives the readout at full width, and the screen's
  // width; narrowed states take screenWidth / 2.5 off it about its centre.
  void setRestingGeometry(const QRectF& rect, qreal screenWidth);
  QRectF restingGeometry() const { return rest_; }

  void setValues(const QString& capture, const QString& output);
  QString captureText() const;
  QString outputText() const;
  QGraphicsSimpleTextItem* captureValueLabel() const { return captureValueLabel_; }
  QGraphicsSimpleTextItem* outputValueLabel() const { return outputValueLabel_; }

  bool isAnimating() const { return transition_.isRunning(); }
  void tick(double seconds) { transition_.tick(seconds); }
  void finishAnimations() { transition_.finish(); }

 protected:
  void resizeEvent(QGraphicsSceneResizeEvent* event) override;

 private:
  struct Look {
    qreal narrowing;  // 0 at full width, 1 narrowed
    qreal cornerRadius;
    qreal alpha;
    QColor background;
  };
  static Look mixLooks(const Look& from, const Look& to, double progress);

  bool isLandscape() const;
  // Animates to `target`, then enters `endState` and runs `completion`.
  void animateTo(Look target, ViewState endState, std::function<void()> completion);
  void applyLook(const Look& look);
  void layOut();

  ViewState state_ = ViewState::hidden;
  DeviceOrientation orientation_ = DeviceOrientation::portrait;
  QRectF rest_;
  qreal screenWidth_ = 0;
  Look look_;
  PhasedAnimation transition_;
  // Children of this item; the scene graph owns them.
  QGraphicsSimpleTextItem* captureCaption_;
  QGraphicsSimpleTextItem* captureValueLabel_;
  QGraphicsSimpleTextItem* outputCaption_;
  QGraphicsSimpleTextItem* outputValueLabel_;
  QGraphicsRectItem* separator_;
};

}  // namespace tempello
