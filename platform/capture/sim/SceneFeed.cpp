#include "platform/capture/sim/SceneFeed.h"

#include "platform/capture/sim/ProceduralScene.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tempello::capture {

namespace {

// Folds a coordinate into 0..size-1 by mirroring at the edges.
int mirrored(int v, int size) {
  const int period = 2 * size;
  v %= period;
  if (v < 0) v += period;
  return v < size ? v : period - 1 - v;
}

// Quarter turns clockwise the scene appears turned by in the frame.
int sceneQuarterTurns(DeviceOrientation orientation) {
  switch (orientation) {
    case DeviceOrientation::landscapeLeft: return 1;
    case DeviceOrientation::portraitUpsideDown: return 2;
    case DeviceOrientation::landscapeRight: return 3;
    default: return 0;
  }
}

// Writes `upright` turned `quarterTurns` clockwise into `frame`, whose size is
// the turned size. Each frame pixel reads the upright pixel it shows.
void turnInto(const imaging::PixelBuffer& upright, int quarterTurns, imaging::PixelBuffer& frame) {
  const int width = frame.width(), height = frame.height();
  const int lastColumn = upright.width() - 1, lastRow = upright.height() - 1;
  for (int y = 0; y < height; ++y) {
    auto* out = reinterpret_cast<std::uint32_t*>(frame.row(y));
    if (quarterTurns == 2) {
      const auto* in = reinterpret_cast<const std::uint32_t*>(upright.row(lastRow - y));
      for (int x = 0; x < width; ++x) out[x] = in[lastColumn - x];
      continue;
    }
    // A quarter clockwise: frame (x, y) shows upright (y, last row − x);
    // three quarters: upright (last column − y, x).
    const int column = quarterTurns == 1 ? y : lastColumn - y;
    for (int x = 0; x < width; ++x) {
      const int row = quarterTurns == 1 ? lastRow - x : x;
      out[x] = reinterpret_cast<const std::uint32_t*>(upright.row(row))[column];
    }
  }
}

}  // namespace

SceneFeed::SceneFeed(std::unique_ptr<Scene> videoScene) : videoScene_(std::move(videoScene)) {}

bool SceneFeed::renderScene(double seconds, double shutterSeconds, imaging::PixelBuffer& frame) {
  if (videoScene_ != nullptr) return videoScene_->render(seconds, frame);
  return ProceduralScene(shutterSeconds).render(seconds, frame);
}

imaging::PixelBuffer* SceneFeed::sized(imaging::PixelBufferPtr& buffer, int width, int height) {
  if (buffer == nullptr || buffer->width() != width || buffer->height() != height) {
    buffer = imaging::PixelBuffer::create(width, height);
  }
  return buffer.get();
}

void SceneFeed::setDeviceOrientation(DeviceOrientation orientation) {
  std::lock_guard lock(mutex_);
  orientation_ = orientation;
}

DeviceOrientation SceneFeed::deviceOrientation() const {
  std::lock_guard lock(mutex_);
  return orientation_;
}

bool SceneFeed::render(double seconds, double shutterSeconds, double zoom, imaging::PixelBuffer& frame) {
  std::lock_guard lock(mutex_);
  const int quarterTurns = sceneQuarterTurns(orientation_);
  if (quarterTurns == 0) return renderUpright(seconds, shutterSeconds, zoom, frame);
  const bool sideways = quarterTurns % 2 == 1;
  const int width = sideways ? frame.height() : frame.width(), height = sideways ? frame.width() : frame.height();
  imaging::PixelBuffer* upright = sized(upright_, width, height);
  if (upright == nullptr || !renderUpright(seconds, shutterSeconds, zoom, *upright)) return false;
  turnInto(*upright, quarterTurns, frame);
  return true;
}

bool SceneFeed::renderUpright(double seconds, double shutterSeconds, double zoom, imaging::PixelBuffer& frame) {
  const int width = frame.width(), height = frame.height();
  if (zoom == 1) return renderScene(seconds, shutterSeconds, frame);
  const Dimensions sceneSize{std::max(1, static_cast<int>(std::lround(width * zoom))),
                             std::max(1, static_cast<int>(std::lround(height * zoom)))};
  const int left = (sceneSize.width - width) / 2, top = (sceneSize.height - height) / 2;
  if (zoom > 1 && videoScene_ == nullptr) {
    // Only the part the lens sees is drawn, at the larger scale.
    ProceduralScene(shutterSeconds).renderPart(seconds, sceneSize, left, top, frame);
    return true;
  }
  imaging::PixelBuffer* scene = sized(scratch_, sceneSize.width, sceneSize.height);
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
