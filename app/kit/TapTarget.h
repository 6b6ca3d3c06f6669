#pragma once

#include <QGraphicsWidget>

namespace tempello {

// An item that reports taps: a press and a release both inside it (touch-up-inside). An item
// that does not take touches lets presses pass to whatever lies beneath it.
class TapTarget : public QGraphicsWidget {
  Q_OBJECT

 public:
  explicit TapTarget(QGraphicsItem* parent = nullptr);

  void setTouchable(bool touchable);
  bool isTouchable() const { return touchable_; }

 signals:
  void tapped();

 protected:
  void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
  void ungrabMouseEvent(QEvent* event) override;

 private:
  bool touchable_ = true;
  bool pressed_ = false;
};

}  // namespace tempello
