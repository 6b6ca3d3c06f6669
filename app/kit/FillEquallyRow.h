#pragma once

#include <QList>
#include <QRectF>

namespace tempello {

// Places `items` side by side across `area`, each as wide as the others and as tall as `area`.
template <typename Item>
void layOutFillEqually(const QList<Item*>& items, const QRectF& area) {
  if (items.isEmpty()) return;
  const qreal width = area.width() / items.size();
  for (qsizetype i = 0; i < items.size(); ++i) {
    items[i]->setGeometry(QRectF(area.left() + i * width, area.top(), width, area.height()));
  }
}

}  // namespace tempello
