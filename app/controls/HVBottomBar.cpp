#include "app/controls/HVBottomBar.h"

namespace tempello {
namespace {

constexpr double kReferenceShortSide = 393;
constexpr double kShutterSide = 70;
constexpr double kButtonSide = 44;
constexpr double kThumbnailSide = 50;
constexpr double kShutterBottomMargin = 20;
constexpr double kSideMargin = 24;
// On a small screen, where the lens switch is left out, the time-lapse button's centre sits
// this far in from the trailing edge.
constexpr double kSmallScreenTimeLapseInset = 50;

QRectF squareCentredAt(QPointF centre, double side) {
  return QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side);
}

}  // namespace

HVBottomBar::HVBottomBar(double screenShortSide, bool isSmallScreen, QGraphicsItem* parent)
    : QGraphicsWidget(parent),
      scale_(screenShortSide / kReferenceShortSide),
      isSmallScreen_(isSmallScreen),
      shutterButton_(new HVButton(this)),
      thumbnail_(new HVThumbNail(this)),
      switchCameraButtton_(new HVButton(this)),
      timeLapseButton_(new HVButton(this)) {
  shutterButton_->setImages(QStringLiteral("shutter_normal"), QStringLiteral("shutter_selected"));
  switchCameraButtton_->setImages(QStringLiteral("CAMERA=W"));
  switchCameraButtton_->setVisible(!isSmallScreen);
  timeLapseButton_->setImages(QStringLiteral("TimeLapseButton"), QStringLiteral("TimeLapseButtonSelected"));
  if (!isSmallScreen) {
    resolutionButton_ = new HVButton(this);
    resolutionButton_->setImages(QStringLiteral("RESOLUTION=Max"), QStringLiteral("RESOLUTION=4K"));
  }
  setPreferredSize(screenShortSide, (kShutterSide + 2 * kShutterBottomMargin) * scale_);
  layOut();
}

void HVBottomBar::resizeEvent(QGraphicsSceneResizeEvent* event) {
  QGraphicsWidget::resizeEvent(event);
  layOut();
}

void HVBottomBar::layOut() {
  const QRectF bar = rect();
  const double shutterSide = kShutterSide * scale_;
  const double buttonSide = kButtonSide * scale_;
  const QRectF shutter(bar.center().x() - shutterSide / 2, bar.bottom() - kShutterBottomMargin - shutterSide,
                       shutterSide, shutterSide);
  const double middle = shutter.center().y();

  const double thumbnailSide = kThumbnailSide * scale_;
  const QRectF thumbnail(kSideMargin, middle - thumbnailSide / 2, thumbnailSide, thumbnailSide);
  const QRectF lensSwitch(bar.right() - kSideMargin - buttonSide, middle - buttonSide / 2, buttonSide, buttonSide);
  leftGuide_ = QRectF(QPointF(thumbnail.right(), shutter.top()), QPointF(shutter.left(), shutter.bottom()));
  rightGuide_ = QRectF(QPointF(shutter.right(), shutter.top()), QPointF(lensSwitch.left(), shutter.bottom()));

  shutterButton_->setGeometry(shutter);
  thumbnail_->setGeometry(thumbnail);
  switchCameraButtton_->setGeometry(lensSwitch);
  const double timeLapseX = isSmallScreen_ ? bar.right() - kSmallScreenTimeLapseInset : rightGuide_.center().x();
  timeLapseButton_->setGeometry(squareCentredAt(QPointF(timeLapseX, middle), buttonSide));
  if (resolutionButton_) resolutionButton_->setGeometry(squareCentredAt(leftGuide_.center(), buttonSide));
}

}  // namespace tempello
