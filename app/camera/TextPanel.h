#pragma once

#include <QPainter>
#include <QRectF>
#include <QString>

namespace tempello {

struct TextPanelStyle {
  int pixelSize = 17;
  float backgroundOpacity = 0.7f;
  qreal margin = 0;    // between the panel's edge and the text
  bool wraps = false;  // long lines break between words
};

// White text, centred, on the camera screen's rounded, translucent panel: the
// self-timer's countdown, the notice that the camera is gone.
void paintTextPanel(QPainter& painter, const QRectF& rect, const QString& text, const TextPanelStyle& style);

}  // namespace tempello
