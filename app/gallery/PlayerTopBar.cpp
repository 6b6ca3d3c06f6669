#include "app/gallery/PlayerTopBar.h"

#include "app/kit/Fonts.h"
#include "app/gallery/PlayerButton.h"
#include "app/gallery/SliderFavouriteBar.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>

namespace tempello::gallery {

namespace {

constexpr qreal kTapMargin = 10;
constexpr qreal kEdgeInset = 20;
constexpr qreal kBottomInset = 5;
constexpr qreal kButtonHeight = 40;
constexpr qreal kArrowWidth = 24;
constexpr qreal kArrowSymbolSize = 20;
constexpr qreal kCameraSymbolSize = 24;
constexpr qreal kLabelGap = 5;

}  // namespace

PlayerTopBar::PlayerTopBar(QGraphicsItem* parent)
    : QGraphicsWidget(parent),
      arrowToPhotos_(new PlayerButton(kTapMargin, this)),
      photosLabel_(new PlayerButton(kTapMargin, this)),
      cameraButton_(new PlayerButton(kTapMargin, this)) {
  arrowToPhotos_->setSymbol(QStringLiteral("chevron.backward"), Qt::white, kArrowSymbolSize);
  photosLabel_->setTitle(tr("Videos"), Qt::white, systemFont(17, QFont::Normal));
  cameraButton_->setSymbol(QStringLiteral("camera.fill"), Qt::white, kCameraSymbolSize);
  connect(arrowToPhotos_, &TapTarget::tapped, this, &PlayerTopBar::galleryTapped);
  connect(photosLabel_, &TapTarget::tapped, this, &PlayerTopBar::galleryTapped);
  connect(cameraButton_, &TapTarget::tapped, this, &PlayerTopBar::cameraTapped);
}

void PlayerTopBar::layOut(QSizeF size) {
  resize(size);
  const qreal top = size.height() - kBottomInset - kButtonHeight;
  arrowToPhotos_->setFrame(QRectF(kEdgeInset, top, kArrowWidth, kButtonHeight));
  photosLabel_->setFrame(
      QRectF(kEdgeInset + kArrowWidth + kLabelGap, top, photosLabel_->titleWidth(), kButtonHeight));
  cameraButton_->setFrame(QRectF(size.width() - kEdgeInset - kButtonHeight, top, kButtonHeight, kButtonHeight));
}

void PlayerTopBar::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  painter->fillRect(rect(), SliderFavouriteBar::kBarGrey);
}

void PlayerTopBar::mousePressEvent(QGraphicsSceneMouseEvent* event) { event->accept(); }

}  // namespace tempello::gallery
