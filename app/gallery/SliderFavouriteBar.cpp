#include "app/gallery/SliderFavouriteBar.h"

#include "app/kit/Fonts.h"
#include "app/gallery/PlayerButton.h"
#include "app/gallery/PlayerSlider.h"

#include <QBrush>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSimpleTextItem>

namespace tempello::gallery {

namespace {

constexpr qreal kPlayButtonSide = 50;
constexpr qreal kPlaySymbolSize = 25;
constexpr qreal kInset = 10;           // play button from the bar's edges, slider after it
constexpr qreal kOuterButtonInset = 20;  // trash and share from the bar's edges
constexpr qreal kLowerButtonSide = 30;
constexpr qreal kLowerSymbolSize = 23;
constexpr qreal kLabelGap = 3;
constexpr int kAnimationMs = 200;

QGraphicsSimpleTextItem* makeTimeLabel(QGraphicsItem* parent) {
  auto* label = new QGraphicsSimpleTextItem(QStringLiteral("0:00"), parent);
  label->setFont(systemFont(12, QFont::Normal));
  label->setBrush(Qt::white);
  return label;
}

PlayerButton* makeSymbolButton(const QString& symbol, QGraphicsItem* parent) {
  auto* button = new PlayerButton(0, parent);
  button->setSymbol(symbol, SliderFavouriteBar::kLightGrey, kLowerSymbolSize);
  return button;
}

}  // namespace

const QColor SliderFavouriteBar::kBarGrey(26, 26, 29);
const QColor SliderFavouriteBar::kMint(74, 248, 189);
const QColor SliderFavouriteBar::kLightGrey(170, 170, 170);

SliderFavouriteBar::SliderFavouriteBar(PlayOrPause playOrPause, QGraphicsItem* parent)
    : RoundedPanel(parent),
      playOrPause_(std::move(playOrPause)),
      playButton_(new PlayerButton(0, this)),
      playerSlider_(new PlayerSlider(this)),
      leftTimeLabel_(makeTimeLabel(this)),
      rightTimeLabel_(makeTimeLabel(this)),
      trashButton_(makeSymbolButton(QStringLiteral("trash"), this)),
      heartButton_(makeSymbolButton(QStringLiteral("heart"), this)),
      shareButton_(makeSymbolButton(QStringLiteral("square.and.arrow.up"), this)) {
  setBackgroundColor(kBarGrey);
  setCornerRadius(kCornerRadius);
  setAcceptedMouseButtons(Qt::LeftButton);
  rightTimeLabel_->setText(QStringLiteral("10:00"));
  showPlaying(false);
  connect(playButton_, &TapTarget::tapped, this, [this] {
    if (playOrPause_) playOrPause_(std::nullopt);
  });
  sliderHeightAnimation_.setDuration(kAnimationMs);
  connect(&sliderHeightAnimation_, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& value) { placeSlider(value.toReal()); });
}

void SliderFavouriteBar::layOut(qreal width) {
  resize(width, kHeight);
  playButton_->setFrame(QRectF(kInset, kInset, kPlayButtonSide, kPlayButtonSide));
  const qreal lowerTop = kInset + kPlayButtonSide + kInset;
  trashButton_->setFrame(QRectF(kOuterButtonInset, lowerTop, kLowerButtonSide, kLowerButtonSide));
  heartButton_->setFrame(QRectF((width - kLowerButtonSide) / 2, lowerTop, kLowerButtonSide, kLowerButtonSide));
  shareButton_->setFrame(
      QRectF(width - kOuterButtonInset - kLowerButtonSide, lowerTop, kLowerButtonSide, kLowerButtonSide));
  finishAnimations();
  placeSlider(sliderHeight() > 0 ? sliderHeight() : kSliderRestingHeight);
}

QRectF SliderFavouriteBar::sliderRestingFrame() const {
  const qreal left = kInset + kPlayButtonSide + kInset;
  const qreal right = shareButton_->frame().right();
  const qreal centre = playButton_->frame().center().y();
  return QRectF(left, centre - kSliderRestingHeight / 2, right - left, kSliderRestingHeight);
}

void SliderFavouriteBar::placeSlider(qreal height) {
  QRectF frame = sliderRestingFrame();
  const qreal centre = frame.center().y();
  frame.setHeight(height);
  frame.moveTop(centre - height / 2);
  const qreal elapsed = playerSlider_->elapsedWidth();
  playerSlider_->setGeometry(frame);
  playerSlider_->setCornerRadius(height / 2);
  playerSlider_->setElapsedWidth(elapsed);
  placeLabels();
}

void SliderFavouriteBar::placeLabels() {
  const QRectF slider = playerSlider_->geometry();
  leftTimeLabel_->setPos(slider.left(), slider.bottom() + kLabelGap);
  rightTimeLabel_->setPos(slider.right() - rightTimeLabel_->boundingRect().width(), slider.bottom() + kLabelGap);
}

void SliderFavouriteBar::setSliderHeight(qreal height, bool animated) {
  sliderHeightAnimation_.stop();
  if (!animated) {
    placeSlider(height);
    return;
  }
  sliderHeightAnimation_.setStartValue(sliderHeight());
  sliderHeightAnimation_.setEndValue(height);
  sliderHeightAnimation_.start();
}

qreal SliderFavouriteBar::sliderHeight() const { return playerSlider_->size().height(); }

void SliderFavouriteBar::finishAnimations() {
  if (sliderHeightAnimation_.state() == QAbstractAnimation::Running) {
    sliderHeightAnimation_.setCurrentTime(sliderHeightAnimation_.totalDuration());
  }
}

void SliderFavouriteBar::setLeftTime(const QString& text) { leftTimeLabel_->setText(text); }

void SliderFavouriteBar::setRightTime(const QString& text) {
  rightTimeLabel_->setText(text);
  placeLabels();
}

QString SliderFavouriteBar::leftTime() const { return leftTimeLabel_->text(); }

QString SliderFavouriteBar::rightTime() const { return rightTimeLabel_->text(); }

void SliderFavouriteBar::showPlaying(bool playing) {
  playButton_->setSymbol(playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"), Qt::white,
                         kPlaySymbolSize);
}

void SliderFavouriteBar::showFavourite(bool favourite) {
  if (favourite) {
    heartButton_->setSymbol(QStringLiteral("heart.fill"), kMint, kLowerSymbolSize);
  } else {
    heartButton_->setSymbol(QStringLiteral("heart"), kLightGrey, kLowerSymbolSize);
  }
}

void SliderFavouriteBar::mousePressEvent(QGraphicsSceneMouseEvent* event) { event->accept(); }

}  // namespace tempello::gallery
