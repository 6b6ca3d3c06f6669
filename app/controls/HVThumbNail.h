#pragma once

#include <QImage>
#include <QVariantAnimation>

#include "app/kit/IconRotation.h"
#include "app/kit/TapTarget.h"

namespace tempello {

// The last video's picture in a rounded, white-edged frame, filling it and cropped to it.
// Until a picture arrives a spinning arc shows that one is on its way.
class HVThumbNail : public TapTarget {
  Q_OBJECT

 public:
  explicit HVThumbNail(QGraphicsItem* parent = nullptr);

  // A null image brings the spinning arc back.
  void setImage(const QImage& image);
  // No picture is coming (the library holds no video): an empty frame.
  void showEmpty();
  QImage image() const { return image_; }
  bool isLoading() const { return image_.isNull() && !empty_; }
  // The arc's turn while loading, in degrees.
  qreal spinnerAngle() const { return spinner_.currentValue().toReal(); }

  void setIconRotation(qreal degrees, bool animated) { rotation_.rotateTo(degrees, animated); }
  qreal iconRotation() const { return rotation_.degrees(); }

  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 private:
  void paintSpinner(QPainter* painter) const;

  QImage image_;
  bool empty_ = false;
  QVariantAnimation spinner_;
  IconRotation rotation_{this};
};

}  // namespace tempello
