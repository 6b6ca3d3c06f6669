#pragma once

#include <QGraphicsWidget>

namespace tempello::gallery {

// The progress slider: a light grey track filling the item, with the elapsed
// part in white from its leading edge. Both have the same corner radius.
class PlayerSlider : public QGraphicsWidget {
 public:
  explicit PlayerSlider(QGraphicsItem* parent = nullptr);

  static const QColor kTrackColor;
  static const QColor kElapsedColor;

  // Limited to 0 .. the track's width.
  void setElapsedWidth(qreal width);
  qreal elapsedWidth() const { return elapsedWidth_; }
  qreal trackWidth() const { return size().width(); }

  void setCornerRadius(qreal radius);
  qreal cornerRadius() const { return cornerRadius_; }

  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 private:
  qreal elapsedWidth_ = 0;
  qreal cornerRadius_ = 5;
};

}  // namespace tempello::gallery
