#pragma once

#include <QGraphicsPathItem>
#include <QGraphicsWidget>

#include <vector>

namespace tempello {

namespace system {
class SelectionFeedback;
}

// The level: a fixed reticle, and a level line that turns with the device and
// lights up in the accent colour, with one haptic tick, each time the device
// reaches a level position. 100 × 100, hidden until the tiltmeter is on. The
// camera screen calls drawReticle() and drawLevelLine() on each layout pass.
class HVFinderView : public QGraphicsWidget {
 public:
  static constexpr double kSide = 100;

  HVFinderView(system::SelectionFeedback& feedbackGenerator, QGraphicsItem* parent = nullptr);

  // Shows the device's level angle, in radians (2π upright in portrait).
  void updateLevel(double radians);
  void drawReticle();
  void drawLevelLine();

  // Whole degrees at which the device counts as level.
  const std::vector<double> highlihgtAngles{0, 1, 89, 90, 91, 179, 180, 181, 269, 270, 271, 359, 360};

  QGraphicsWidget* movingView() const { return movingView_; }
  QGraphicsWidget* staticView() const { return staticView_; }
  // The current layers; a redraw replaces them.
  const QGraphicsPathItem* movingShapeLayer() const { return movingShapeLayer_; }
  const QGraphicsPathItem* staticShapeLayer() const { return staticShapeLayer_; }
  // Consecutive updates spent at a level angle.
  double feedbackCount() const { return feedbackCount_; }

 protected:
  void resizeEvent(QGraphicsSceneResizeEvent* event) override;

 private:
  system::SelectionFeedback& feedbackGenerator_;
  QGraphicsWidget* movingView_;
  QGraphicsWidget* staticView_;
  QGraphicsPathItem* movingShapeLayer_ = nullptr;
  QGraphicsPathItem* staticShapeLayer_ = nullptr;
  double feedbackCount_ = 0;
};

}  // namespace tempello
