#pragma once

#include <QGraphicsWidget>
#include <QString>

namespace tempello {

// The self-timer's countdown: the seconds left, large and white on a rounded,
// translucent square. Hidden until a countdown runs.
class HVDelayView : public QGraphicsWidget {
 public:
  explicit HVDelayView(QGraphicsItem* parent = nullptr);

  void setText(const QString& text);
  QString text() const { return text_; }

  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 private:
  QString text_;
};

}  // namespace tempello
