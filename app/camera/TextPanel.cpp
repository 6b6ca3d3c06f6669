#include "app/camera/TextPanel.h"

#include "app/kit/Colors.h"
#include "app/model/Palette.h"

#include <QFont>

namespace tempello {

void paintTextPanel(QPainter& painter, const QRectF& rect, const QString& text, const TextPanelStyle& style) {
  painter.setRenderHint(QPainter::Antialiasing);
  QColor background = toQColor(HVRawColors::background);
  background.setAlphaF(style.backgroundOpacity);
  painter.setPen(Qt::NoPen);
  painter.setBrush(background);
  painter.drawRoundedRect(rect, 20, 20);

  QFont font = painter.font();
  font.setPixelSize(style.pixelSize);
  font.setWeight(QFont::Medium);
  painter.setFont(font);
  painter.setPen(Qt::white);
  const QRectF inside = rect.adjusted(style.margin, style.margin, -style.margin, -style.margin);
  painter.drawText(inside, Qt::AlignCenter | (style.wraps ? Qt::TextWordWrap : 0), text);
}

}  // namespace tempello
