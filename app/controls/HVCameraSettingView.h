#pragma once

#include <QColor>
#include <QString>

#include "app/kit/TapTarget.h"

class QGraphicsSimpleTextItem;

namespace tempello {

// One manual-control cell of the menu bar: its name ("ISO") over its live value ("0.0"),
// centred, white on a clear background until the camera screen styles it.
class HVCameraSettingView : public TapTarget {
  Q_OBJECT

 public:
  explicit HVCameraSettingView(const QString& id = QStringLiteral("ISO"), QGraphicsItem* parent = nullptr);

  // The cell's identity, also its name text.
  QString id() const { return id_; }
  QString nameText() const;
  QString valueText() const;
  void setValueText(const QString& text);

  // Both labels take `color`.
  void setTextColor(const QColor& color);
  QColor textColor() const;
  void setBackgroundColor(const QColor& color);
  QColor backgroundColor() const { return background_; }

  QGraphicsSimpleTextItem* nameLabel() const { return nameLabel_; }
  QGraphicsSimpleTextItem* valueLabel() const { return valueLabel_; }

  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 protected:
  void resizeEvent(QGraphicsSceneResizeEvent* event) override;

 private:
  void layOutLabels();

  QString id_;
  QColor background_ = Qt::transparent;
  // Children of this item; the scene graph owns them.
  QGraphicsSimpleTextItem* nameLabel_;
  QGraphicsSimpleTextItem* valueLabel_;
};

}  // namespace tempello
