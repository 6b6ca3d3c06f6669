#include "app/camera/HVMetalView.h"

#include "app/kit/Colors.h"
#include "app/model/Palette.h"

#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QStyleHints>
#include <utility>
#include <QPen>
#include <algorithm>
#include <cmath>

namespace tempello {

HVMetalView::HVMetalView(QGraphicsItem* parent)
    : QGraphicsWidget(parent), grid_(new QGraphicsPathItem(this)), singleTap_(new QTimer(this)),
      renderQueue_(std::make_unique<dispatch::DispatchQueue>("io.github.tempello.preview",
                                                             dispatch::QoS::userInteractive)) {
  setFlag(QGraphicsItem::ItemClipsChildrenToShape);
  singleTap_->setSingleShot(true);
  singleTap_->setInterval(QGuiApplication::styleHints()->mouseDoubleClickInterval());
  connect(singleTap_, &QTimer::timeout, this, [this] { emit singleTapped(singleTapPoint_); });
  QPen pen(toQColor(HVRawColors::white50), 1.0);
  pen.setCosmetic(true);
  grid_->setPen(pen);
  grid_->setVisible(false);
}

// The render thread goes first: what it still does refers to the view.
HVMetalView::~HVMetalView() { renderQueue_.reset(); }

void HVMetalView::setupMetalView(const imaging::RenderContext* context) { ciContext_ = context; }

void HVMetalView::setDevicePixelRatio(qreal ratio) {
  devicePixelRatio_ = ratio;
  updateDrawableSize();
}

void HVMetalView::resizeEvent(QGraphicsSceneResizeEvent* event) {
  QGraphicsWidget::resizeEvent(event);
  updateDrawableSize();
}

void HVMetalView::updateDrawableSize() {
  const auto width = static_cast<std::uint64_t>(std::lround(size().width() * devicePixelRatio_));
  const auto height = static_cast<std::uint64_t>(std::lround(size().height() * devicePixelRatio_));
  drawableSize_ = width << 32 | height;
}

void HVMetalView::draw(const imaging::Image& image, const Decoration& decoration) {
  if (image.isNull()) return;
  {
    std::lock_guard lock(waitingMutex_);
    waiting_.emplace(image, decoration);
    if (rendering_) return;  // the render thread takes it when it is done
    rendering_ = true;
  }
  renderQueue_->async([this] {
    for (;;) {
      std::optional<std::pair<imaging::Image, Decoration>> next;
      {
        std::lock_guard lock(waitingMutex_);
        next = std::exchange(waiting_, std::nullopt);
        if (!next) {
          rendering_ = false;
          return;
        }
      }
      render(next->first, next->second);
    }
  });
}

void HVMetalView::finishDrawing() { renderQueue_->drain(); }

void HVMetalView::render(const imaging::Image& image, const Decoration& decoration) {
  const imaging::RenderContext* context = ciContext_;
  const std::uint64_t size = drawableSize_;
  const int width = static_cast<int>(size >> 32);
  const int height = static_cast<int>(size & 0xffffffffu);
  if (context == nullptr || width <= 0 || height <= 0) return;
  imaging::PixelBufferPtr drawable = drawables_.take(width, height);
  if (!drawable) return;
  imaging::Image fitted = imaging::aspectFitted(image, width, height);
  if (decoration) {
    // The overlays read the picture several times over: scale it once.
    imaging::PixelBufferPtr plain = plainPictures_.take(width, height);
    if (!plain) return;
    context->render(fitted, *plain);
    fitted = decoration(imaging::Image::fromPixelBuffer(plain).cropped(fitted.extent()));
  }
  context->render(fitted, *drawable);
  const QSizeF pictureSize(image.extent().width, image.extent().height);
  // Dropped if the view is gone by the time the main thread gets to it.
  QMetaObject::invokeMethod(
      this, [this, drawable, pictureSize] { present(drawable, pictureSize); }, Qt::QueuedConnection);
}

void HVMetalView::present(imaging::PixelBufferPtr picture, QSizeF pictureSize) {
  shown_ = std::move(picture);
  pictureSize_ = pictureSize;
  ++picturesShown_;
  update();
}

void HVMetalView::mousePressEvent(QGraphicsSceneMouseEvent* event) { event->accept(); }

void HVMetalView::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
  if (std::exchange(releaseEndsDoubleTap_, false)) return;
  if (!rect().contains(event->pos())) return;
  singleTapPoint_ = event->pos();
  singleTap_->start();
}

void HVMetalView::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) {
  event->accept();
  singleTap_->stop();
  releaseEndsDoubleTap_ = true;
  emit doubleTapped();
}

void HVMetalView::drawGrid() {
  const QRectF bounds = rect();
  QPainterPath path;
  for (int third = 1; third <= 2; ++third) {
    const qreal x = bounds.width() * third / 3;
    const qreal y = bounds.height() * third / 3;
    path.moveTo(x, 0);
    path.lineTo(x, bounds.height());
    path.moveTo(0, y);
    path.lineTo(bounds.width(), y);
  }
  grid_->setPath(path);
  grid_->setVisible(true);
}

void HVMetalView::removeGrid() { grid_->setVisible(false); }

void HVMetalView::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  if (!shown_) {
    painter->fillRect(rect(), Qt::red);  // nothing drawn yet
    return;
  }
  const QImage picture(shown_->data(), shown_->width(), shown_->height(), static_cast<qsizetype>(shown_->bytesPerRow()),
                       QImage::Format_RGB32);
  painter->drawImage(rect(), picture);
}

}  // namespace tempello
