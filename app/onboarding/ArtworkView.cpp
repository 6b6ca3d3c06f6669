#include "app/onboarding/ArtworkView.h"

#include "platform/base/Log.h"

#include <QPainter>

namespace tempello::onboarding {

ArtworkView::ArtworkView(const QString& name, Mode mode, QWidget* parent)
    : QWidget(parent), renderer_(QStringLiteral(":/tempello/onboarding/art/%1.svg").arg(name)), mode_(mode) {
  if (!renderer_.isValid()) logLine("onboarding: no artwork named \"" + name.toStdString() + "\"");
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ArtworkView::paintEvent(QPaintEvent*) {
  if (!hasArtwork()) return;
  const QSizeF drawn = QSizeF(renderer_.defaultSize())
                           .scaled(size(), mode_ == Mode::aspectFill ? Qt::KeepAspectRatioByExpanding
                                                                     : Qt::KeepAspectRatio);
  const QPointF corner((width() - drawn.width()) / 2, (height() - drawn.height()) / 2);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setClipRect(rect());
  renderer_.render(&painter, QRectF(corner, drawn));
}

}  // namespace tempello::onboarding
