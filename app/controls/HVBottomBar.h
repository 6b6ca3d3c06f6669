#pragma once

#include <QGraphicsWidget>
#include <QRectF>

#include "app/controls/HVButton.h"
#include "app/controls/HVThumbNail.h"

namespace tempello {

// The bar under the viewfinder: the shutter in the middle near the bottom, the last video's
// thumbnail at the leading side, the lens switch at the trailing side, the time-lapse setup
// button and the resolution toggle between them. Small screens leave out the lens switch and
// the resolution toggle. The bar itself is transparent.
class HVBottomBar : public QGraphicsWidget {
 public:
  HVBottomBar(double screenShortSide, bool isSmallScreen, QGraphicsItem* parent = nullptr);

  HVButton* shutterButton() const { return shutterButton_; }
  HVThumbNail* thumbnail() const { return thumbnail_; }
  HVButton* switchCameraButtton() const { return switchCameraButtton_; }
  HVButton* timeLapseButton() const { return timeLapseButton_; }
  // Absent (nullptr) on a small screen.
  HVButton* resolutionButton() const { return resolutionButton_; }

  // The spans between the thumbnail and the shutter, and between the shutter and the lens
  // switch, as tall as the shutter; the buttons between them are centred in them.
  QRectF leftGuide() const { return leftGuide_; }
  QRectF rightGuide() const { return rightGuide_; }

 protected:
  void resizeEvent(QGraphicsSceneResizeEvent* event) override;

 private:
  void layOut();

  const double scale_;  // sizes are drawn for a 393-point-wide screen
  const bool isSmallScreen_;
  // Children of this item; the scene graph owns them.
  HVButton* shutterButton_;
  HVThumbNail* thumbnail_;
  HVButton* switchCameraButtton_;
  HVButton* timeLapseButton_;
  HVButton* resolutionButton_ = nullptr;
  QRectF leftGuide_;
  QRectF rightGuide_;
};

}  // namespace tempello
