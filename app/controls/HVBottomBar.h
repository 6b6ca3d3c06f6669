#pragma once

#include <QGraphicsWidget>
#include <QRectF>

#include "app/controls/HVButton.h"
#include "app/controls/HVThumbNail.h"

namespace tempello {

// The bar under the viewfinder: the shutter in the middle near the bottom, the last video's
// thumbnail at the leading side, the lens switch at the trailing side, the time-lapse setup
// button and the resolution toggle between them. Small screens hide the lens switch and the
// resolution toggle. The parts are sized for the screen (drawn for a 393-point short side);
// a bar too short for them fits them to its height; at minimumHeight() the shutter is still a
// 44-point tap. The bar itself is transparent.
class HVBottomBar : public QGraphicsWidget {
 public:
  HVBottomBar(double screenShortSide, bool isSmallScreen, QGraphicsItem* parent = nullptr);

  // The screen changed size: sizes the parts for it and shows the controls it has room for.
  void setScreen(double screenShortSide, bool isSmallScreen);

  // The least height that keeps the shutter a comfortable tap with a little room around it.
  static double minimumHeight();

  HVButton* shutterButton() const { return shutterButton_; }
  HVThumbNail* thumbnail() const { return thumbnail_; }
  HVButton* switchCameraButtton() const { return switchCameraButtton_; }
  HVButton* timeLapseButton() const { return timeLapseButton_; }
  // Hidden, like the lens switch, on a small screen.
  HVButton* resolutionButton() const { return resolutionButton_; }

  // The spans between the thumbnail and the shutter, and between the shutter and the lens
  // switch, as tall as the shutter; the buttons between them are centred in them.
  QRectF leftGuide() const { return leftGuide_; }
  QRectF rightGuide() const { return rightGuide_; }

 protected:
  void resizeEvent(QGraphicsSceneResizeEvent* event) override;

 private:
  void layOut();

  double scale_ = 1;  // sizes are drawn for a 393-point-wide screen
  bool isSmallScreen_ = false;
  // Children of this item; the scene graph owns them.
  HVButton* shutterButton_;
  HVThumbNail* thumbnail_;
  HVButton* switchCameraButtton_;
  HVButton* timeLapseButton_;
  HVButton* resolutionButton_;
  QRectF leftGuide_;
  QRectF rightGuide_;
};

}  // namespace tempello
