#pragma once

#include "app/engine/FramePipeline.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/imaging/PixelBuffer.h"
#include "platform/imaging/PixelBufferPool.h"
#include "platform/imaging/RenderContext.h"

#include <QGraphicsPathItem>
#include <QGraphicsWidget>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace tempello {

// The live viewfinder. It has no display loop of its own: the frame pipeline
// asks it to draw once per camera frame, and it renders that image, scaled to
// fit and centred, at the view's size in device pixels, on a thread of its own,
// so that the frame queue never waits for it (long exposures stack every
// camera frame). While a picture is being made, the latest image asked for
// waits and any older one is dropped. The picture then goes to the main thread
// to be shown. It also carries the
// rule-of-thirds grid, and reports taps: a single tap only once it is clear
// that no second tap follows to make it a double tap.
class HVMetalView : public QGraphicsWidget, public PreviewSink {
  Q_OBJECT

 public:
  // Once, at the camera screen's load: renders with `context` from then on.
  void setupMetalView(const imaging::RenderContext* context);
  // Device pixels per point of the screen the view is shown on.
  void setDevicePixelRatio(qreal ratio);

  explicit HVMetalView(QGraphicsItem* parent = nullptr);
  ~HVMetalView() override;

  // Frame queue. Without an image, a context or a size nothing is drawn and
  // the previous picture stays.
  void draw(const imaging::Image& image, const Decoration& decoration) override;
  // Waits until the pictures asked for so far are made (not yet shown).
  void finishDrawing() override;

  // Main thread: the grid over the view's current bounds, or none.
  void drawGrid();
  void removeGrid();
  bool isGridShown() const { return grid_->isVisible(); }
  QPainterPath gridPath() const { return grid_->path(); }

  // Main thread: the picture on show and how many have been shown.
  const imaging::PixelBuffer* shownPicture() const { return shown_.get(); }
  std::int64_t picturesShown() const { return picturesShown_; }
  // The size of the camera picture on show, before it was fitted into the
  // view; empty before the first.
  QSizeF pictureSize() const { return pictureSize_; }

  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 signals:
  // `point` in the view's own coordinates.
  void singleTapped(QPointF point);
  void doubleTapped();

 protected:
  void resizeEvent(QGraphicsSceneResizeEvent* event) override;
  void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;

 private:
  void updateDrawableSize();
  // The render thread: makes the picture of one image.
  void render(const imaging::Image& image, const Decoration& decoration);
  void present(imaging::PixelBufferPtr picture, QSizeF pictureSize);

  std::atomic<const imaging::RenderContext*> ciContext_ = nullptr;
  qreal devicePixelRatio_ = 1;
  std::atomic<std::uint64_t> drawableSize_ = 0;  // width << 32 | height, in device pixels
  // One picture on show, one on its way to the main thread and one being
  // drawn; when the main thread is behind, frames are skipped. Render thread only.
  imaging::PixelBufferPool drawables_{3};
  // The picture scaled to the view, under the overlays; render thread only.
  imaging::PixelBufferPool plainPictures_{1};
  // The image waiting for the render thread, and whether it is busy.
  std::mutex waitingMutex_;
  std::optional<std::pair<imaging::Image, Decoration>> waiting_;
  bool rendering_ = false;
  imaging::PixelBufferPtr shown_;                   // main thread only
  std::int64_t picturesShown_ = 0;
  QSizeF pictureSize_;                               // main thread only
  QGraphicsPathItem* grid_;  // a child: the scene owns it
  // A first tap waits here for the double-click interval.
  QTimer* singleTap_;
  QPointF singleTapPoint_;
  bool releaseEndsDoubleTap_ = false;
  // Last: its work uses the members above.
  std::unique_ptr<dispatch::DispatchQueue> renderQueue_;
};

}  // namespace tempello
