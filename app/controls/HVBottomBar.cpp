#include "app/controls/HVBottomBar.h"

#include <algorithm>

namespace tempello {
namespace {

constexpr double kReferenceShortSide = 393;
constexpr double kShutterSide = 70;
constexpr double kButtonSide = 44;
constexpr double kThumbnailSide = 50;
constexpr double kShutterBottomMargin = 20;
constexpr double kSideMargin = 24;
// In a bar too short for the parts at full size: the smallest shutter and the room kept
// above and below the parts.
constexpr double kMinimumTapSide = 44;
constexpr double kTightMargin = 4;
// On a small screen, where the lens switch is left out, the time-lapse button's centre sits
// this far in from the trailing edge.
constexpr double kSmallScreenTimeLapseInset = 50;

QRectF squareCentredAt(QPointF centre, double side) {
  return QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side);
}

}  // namespace

HVBottomBar::HVBottomBar(double screenShortSide, bool isSmallScreen, QGraphicsItem* parent)
    : QGraphicsWidget(parent),
      shutterButton_(new HVButton(this)),
      thumbnail_(new HVThumbNail(this)),
      switchCameraButtton_(new HVButton(this)),
      timeLapseButton_(new HVButton(this)),
      resolutionButton_(new HVButton(this)) {
  shutterButton_->setImages(QStringLiteral("shutter_normal"), QStringLiteral("shutter_selected"));
  switchCameraButtton_->setImages(QStringLiteral("CAMERA=W"));
  timeLapseButton_->setImages(QStringLiteral("TimeLapseButton"), QStringLiteral("TimeLapseButtonSelected"));
  resolutionButton_->setImages(QStringLiteral("RESOLUTION=Max"), QStringLiteral("RESOLUTION=4K"));
  setScreen(screenShortSide, isSmallScreen);
}

void HVBottomBar::setScreen(double screenShortSide, bool isSmallScreen) {
  scale_ = screenShortSide / kReferenceShortSide;
  isSmallScreen_ = isSmallScreen;
  switchCameraButtton_->setVisible(!isSmallScreen);
  resolutionButton_->setVisible(!isSmallScreen);
  setPreferredSize(screenShortSide, (kShutterSide + 2 * kShutterBottomMargin) * scale_);
  layOut();
}

double HVBottomBar::minimumHeight() { return kMinimumTapSide + 2 * kTightMargin; }

void HVBottomBar::resizeEvent(QGraphicsSceneResizeEvent* event) {
  QGraphicsWidget::resizeEvent(event);
  layOut();
}

void HVBottomBar::layOut() {
  const QRectF bar = rect();
  // The parts keep their drawn sizes while the bar has room for them, and shrink to its
  // height (less a little room above and below) when it has not.
  const double fit = std::max(0.0, bar.height() - 2 * kTightMargin);
  const double shutterSide = std::min(kShutterSide * scale_, fit);
  const double buttonSide = std::min(kButtonSide * scale_, fit);
  const double thumbnailSide = std::min(kThumbnailSide * scale_, fit);
  const double shutterBottomMargin = std::clamp((bar.height() - shutterSide) / 2, 0.0, kShutterBottomMargin);
  const QRectF shutter(bar.center().x() - shutterSide / 2, bar.bottom() - shutterBottomMargin - shutterSide,
                       shutterSide, shutterSide);
  const double middle = shutter.center().y();

  const QRectF thumbnail(kSideMargin, middle - thumbnailSide / 2, thumbnailSide, thumbnailSide);
  const QRectF lensSwitch(bar.right() - kSideMargin - buttonSide, middle - buttonSide / 2, buttonSide, buttonSide);
  leftGuide_ = QRectF(QPointF(thumbnail.right(), shutter.top()), QPointF(shutter.left(), shutter.bottom()));
  rightGuide_ = QRectF(QPointF(shutter.right(), shutter.top()), QPointF(lensSwitch.left(), shutter.bottom()));

  shutterButton_->setGeometry(shutter);
  thumbnail_->setGeometry(thumbnail);
  switchCameraButtton_->setGeometry(lensSwitch);
  const double timeLapseX = isSmallScreen_ ? bar.right() - kSmallScreenTimeLapseInset : rightGuide_.center().x();
  timeLapseButton_->setGeometry(squareCentredAt(QPointF(timeLapseX, middle), buttonSide));
  resolutionButton_->setGeometry(squareCentredAt(leftGuide_.center(), buttonSide));
}

}  // namespace tempello
