#pragma once

#include <QColor>
#include <QGraphicsWidget>
#include <QPainterPath>

namespace tempello {

// A panel filled with one colour inside rounded corners, which also clip its contents.
class RoundedPanel : public QGraphicsWidget {
 public:
  explicit RoundedPanel(QGraphicsItem* parent = nullptr);

  void setBackgroundColor(const QColor& color);
  QColor backgroundColor() const { return background_; }
  void setCornerRadius(qreal radius);
  qreal cornerRadius() const { return cornerRadius_; }

  QPainterPath shape() const override;
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 private:
  QColor background_ = Qt::transparent;
  qreal cornerRadius_ = 0;
};

}  // namespace tempello
