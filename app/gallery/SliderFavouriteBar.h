#pragma once

#include "app/kit/RoundedPanel.h"

#include <QVariantAnimation>
#include <functional>
#include <optional>

class QGraphicsSimpleTextItem;

namespace tempello::gallery {

class PlayerButton;
class PlayerSlider;

// The player page's floating control bar: play/pause, the progress slider with
// the elapsed and total time under it, and delete, favourite and share.
class SliderFavouriteBar : public RoundedPanel {
  Q_OBJECT

 public:
  // Called by the play button with none: play or pause as the page decides.
  using PlayOrPause = std::function<void(std::optional<bool> pauseOnly)>;

  static constexpr qreal kHeight = 120;
  static constexpr qreal kCornerRadius = 30;
  static constexpr qreal kSliderRestingHeight = 10;
  static constexpr qreal kSliderDraggedHeight = 20;
  static const QColor kBarGrey;
  static const QColor kMint;
  static const QColor kLightGrey;

  explicit SliderFavouriteBar(PlayOrPause playOrPause, QGraphicsItem* parent = nullptr);

  // Lays the bar out `width` wide.
  void layOut(qreal width);

  PlayerButton* playButton() const { return playButton_; }
  PlayerSlider* playerSlider() const { return playerSlider_; }
  PlayerButton* trashButton() const { return trashButton_; }
  PlayerButton* heartButton() const { return heartButton_; }
  PlayerButton* shareButton() const { return shareButton_; }

  void setLeftTime(const QString& text);
  void setRightTime(const QString& text);
  QString leftTime() const;
  QString rightTime() const;

  // The play button shows "pause.fill" while playing, "play.fill" otherwise.
  void showPlaying(bool playing);
  void showFavourite(bool favourite);

  // The slider's height (its corner radius is half of it), centred on the
  // play button; animated over 0.2 s.
  void setSliderHeight(qreal height, bool animated);
  qreal sliderHeight() const;
  // The slider at rest, in the bar's coordinates.
  QRectF sliderRestingFrame() const;
  void finishAnimations();

 protected:
  // Touches on the bar's background stay on the bar: they are no taps on the picture.
  void mousePressEvent(QGraphicsSceneMouseEvent* event) override;

 private:
  void placeSlider(qreal height);
  void placeLabels();

  PlayOrPause playOrPause_;
  PlayerButton* playButton_;
  PlayerSlider* playerSlider_;
  QGraphicsSimpleTextItem* leftTimeLabel_;
  QGraphicsSimpleTextItem* rightTimeLabel_;
  PlayerButton* trashButton_;
  PlayerButton* heartButton_;
  PlayerButton* shareButton_;
  QVariantAnimation sliderHeightAnimation_;
};

}  // namespace tempello::gallery
