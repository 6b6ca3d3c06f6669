#include "app/onboarding/ArtworkView.h"

#include "platform/base/Log.h"

#include <QPainter>

namespace tempello::onboarding {

ArtworkView::ArtworkView(const QString& name, Mode mode, QWidget* parent) : QWidget(parent), mode_(mode) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setArtwork(name);
}

void ArtworkView::setArtwork(const QString& name) {
  if (name == name_) return;
  name_ = name;
  if (!renderer_.load(QStringLiteral(":/tempello/onboarding/art/%1.svg").arg(name))) {
    logLine("onboarding: no artwork named \"" + name.toStdString() + "\"");
  }
  update();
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
