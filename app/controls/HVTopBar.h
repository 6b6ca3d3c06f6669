#pragma once

#include <QGraphicsWidget>
#include <QList>

#include "app/controls/HVTopBarItem.h"

namespace tempello {

// The bar above the viewfinder: self-timer, level, grid and settings, side by side in equal
// widths, all off at start.
class HVTopBar : public QGraphicsWidget {
 public:
  explicit HVTopBar(QGraphicsItem* parent = nullptr);

  HVTopBarItem* timerView() const { return timerView_; }
  HVTopBarItem* tiltView() const { return tiltView_; }
  HVTopBarItem* gridView() const { return gridView_; }
  HVTopBarItem* settingsView() const { return settingsView_; }
  // The four items, from leading to trailing.
  QList<HVTopBarItem*> allViews() const { return {timerView_, tiltView_, gridView_, settingsView_}; }

  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 protected:
  void resizeEvent(QGraphicsSceneResizeEvent* event) override;

 private:
  // Children of this item; the scene graph owns them.
  HVTopBarItem* timerView_;
  HVTopBarItem* tiltView_;
  HVTopBarItem* gridView_;
  HVTopBarItem* settingsView_;
};

}  // namespace tempello
