/*
 * Draws the scene as a lens of a given zoom sees it, into the caller's frame. Zoom 1 draws
 * straight into the frame; other zooms work out a scaled scene size and centre the frame on it,
 * then show the middle or mirror the edges outwards. render holds the mutex throughout because
 * scratch_ and columns_ are reused from call to call.
 */
#include "platform/capture/SceneFeed.h"

#include "platform/capture/ProceduralScene.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tempello::capture {

namespace {

// Folds a coordinate into 0..size-1 by mirroring at the edges.
int mirrored(int v, int size) {
  const int period = 2 * size;
  // With size 4, -1 gives 7 and then 0, 4 gives 3, and 9 gives 1, so the edge pixel appears twice.
  // The remainder of a negative number is negative or zero, hence the shift below.
  v %= period;
  if (v < 0) v += period;
  return v < size ? v : period - 1 - v;
}

}  // namespace

SceneFeed::SceneFeed(std::unique_ptr<Scene> videoScene) : videoScene_(std::move(videoScene)) {}

bool SceneFeed::renderScene(double seconds, double shutterSeconds, imaging::PixelBuffer& frame) {
  if (videoScene_ != nullptr) return videoScene_->render(seconds, frame);
  return ProceduralScene(shutterSeconds).render(seconds, frame);
}

imaging::PixelBuffer* SceneFeed::scratch(int width, int height) {
  // One buffer is kept and replaced when the size changes.
  if (scratch_ == nullptr || scratch_->width() != width || scratch_->height() != height) {
    scratch_ = imaging::PixelBuffer::create(width, height);
  }
  return scratch_.get();
}

bool SceneFeed::render(double seconds, double shutterSeconds, double zoom, imaging::PixelBuffer& frame) {
  std::lock_guard lock(mutex_);
  const int width = frame.width(), height = frame.height();
  if (zoom == 1) return renderScene(seconds, shutterSeconds, frame);
  const Dimensions sceneSize{std::max(1, static_cast<int>(std::lround(width * zoom))),
                             std::max(1, static_cast<int>(std::lround(height * zoom)))};
  // For a 1920-wide frame, zoom 2 gives a 3840-wide scene and left 960; zoom 0.5 gives 960 and
  // left -480, so frame column 0 shows scene column 479.
  const int left = (sceneSize.width - width) / 2, top = (sceneSize.height - height) / 2;
  if (zoom > 1 && videoScene_ == nullptr) {
    // Only the part the lens sees is drawn, at the larger scale.
    ProceduralScene(shutterSeconds).renderPart(seconds, sceneSize, left, top, frame);
    return true;
  }
  imaging::PixelBuffer* scene = scratch(sceneSize.width, sceneSize.height);
  if (scene == nullptr || !renderScene(seconds, shutterSeconds, *scene)) return false;
  if (zoom > 1) {
    for (int y = 0; y < height; ++y) {
      std::memcpy(frame.row(y), scene->row(top + y) + static_cast<std::size_t>(left) * 4,
                  static_cast<std::size_t>(width) * 4);
    }
    return true;
  }
  // The scene column each frame column shows, the same for every row.
  columns_.resize(static_cast<std::size_t>(width));
  for (int x = 0; x < width; ++x) columns_[x] = mirrored(left + x, scene->width());
  for (int y = 0; y < height; ++y) {
    auto* out = reinterpret_cast<std::uint32_t*>(frame.row(y));
    const auto* in = reinterpret_cast<const std::uint32_t*>(scene->row(mirrored(top + y, scene->height())));
    for (int x = 0; x < width; ++x) out[x] = in[columns_[x]];
  }
  return true;
}

}  // namespace tempello::capture
