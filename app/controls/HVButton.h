#pragma once

#include <QString>

#include "app/kit/IconRotation.h"
#include "app/kit/TapTarget.h"

namespace tempello {

// An image button: shows its normal image, or its selected image while selected.
class HVButton : public TapTarget {
  Q_OBJECT

 public:
  explicit HVButton(QGraphicsItem* parent = nullptr);

  // Without a selected image the normal one shows in both states.
  void setImages(const QString& normal, const QString& selected = {});
  QString normalImage() const { return normal_; }
  QString selectedImage() const { return selected_; }
  // The name of the image on show.
  QString currentImage() const;

  void setSelected(bool selected);
  bool isSelected() const { return isSelected_; }

  void setIconRotation(qreal degrees, bool animated) { rotation_.rotateTo(degrees, animated); }
  qreal iconRotation() const { return rotation_.degrees(); }

  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 signals:
  void selectedChanged(bool selected);

 private:
  QString normal_;
  QString selected_;
  bool isSelected_ = false;
  IconRotation rotation_{this};
};

}  // namespace tempello
