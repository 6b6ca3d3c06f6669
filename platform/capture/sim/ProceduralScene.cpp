#include "platform/capture/sim/ProceduralScene.h"

#include "platform/capture/sim/VectorBuilds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace tempello::capture {

namespace {

struct Rgb {
  float r, g, b;
};

Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

std::uint32_t packed(Rgb c) {
  auto byte = [](float v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 255.0f)); };
  return byte(c.b) | byte(c.g) << 8 | byte(c.r) << 16 | 0xFF000000u;
}

// The frame as a window onto the scene: drawing takes scene coordinates and
// keeps only what falls inside the window. Spans are inclusive.
class Canvas {
 public:
  Canvas(imaging::PixelBuffer& frame, Dimensions scene, int left, int top)
      : frame_(frame), scene_(scene), left_(left), top_(top) {}

  int sceneWidth() const { return scene_.width; }
  int sceneHeight() const { return scene_.height; }
  int firstRow() const { return top_; }
  int lastRow() const { return top_ + frame_.height() - 1; }
  int firstColumn() const { return left_; }
  int lastColumn() const { return left_ + frame_.width() - 1; }

  // The frame's row at scene row y (inside the window), indexed by frame column.
  std::uint32_t* row(int y) { return reinterpret_cast<std::uint32_t*>(frame_.row(y - top_)); }
  // The frame column of scene column x.
  int column(int x) const { return x - left_; }

  void fill(int y, int fromX, int toX, std::uint32_t colour) {
    if (y < firstRow() || y > lastRow()) return;
    fromX = std::max(fromX, firstColumn());
    toX = std::min(toX, lastColumn());
    if (fromX <= toX) std::fill(row(y) + column(fromX), row(y) + column(toX) + 1, colour);
  }

 private:
  imaging::PixelBuffer& frame_;
  Dimensions scene_;
  int left_, top_;
};

// Blends `colour` over the pixel with weight alpha / 256.
[[gnu::always_inline]] inline void blend(std::uint32_t& pixel, std::uint32_t colour, std::uint32_t alpha) {
  const std::uint32_t keep = 256 - alpha;
  const std::uint32_t redBlue = ((pixel & 0xFF00FFu) * keep + (colour & 0xFF00FFu) * alpha) >> 8 & 0xFF00FFu;
  const std::uint32_t green = ((pixel & 0x00FF00u) * keep + (colour & 0x00FF00u) * alpha) >> 8 & 0x00FF00u;
  pixel = 0xFF000000u | redBlue | green;
}

// A soft round blob: full at the centre, fading to nothing at the radius.
TEMPELLO_ALSO_FOR_AVX2 void drawBlob(Canvas& canvas, float cx, float cy, float rx, float ry, Rgb colour, float opacity,
                                     int lastRow) {
  // Limits as on the whole scene, then cut to the window.
  const int x0 = std::max(canvas.firstColumn(), std::max(0, static_cast<int>(cx - rx)));
  const int x1 = std::min({canvas.lastColumn(), canvas.sceneWidth() - 1, static_cast<int>(cx + rx)});
  const int y0 = std::max(canvas.firstRow(), std::max(0, static_cast<int>(cy - ry)));
  const int y1 = std::min({canvas.lastRow(), lastRow, static_cast<int>(cy + ry)});
  const std::uint32_t packedColour = packed(colour);
  const float scaledOpacity = opacity * 256.0f;
  const float inverseRx = 1.0f / rx;
  for (int y = y0; y <= y1; ++y) {
    const float dy = (y - cy) / ry;
    const float rowRemainder = 1.0f - dy * dy;
    if (rowRemainder <= 0.0f) continue;
    // Only the span of this row inside the ellipse.
    const float halfSpan = rx * std::sqrt(rowRemainder);
    const int from = std::max(x0, static_cast<int>(std::ceil(cx - halfSpan)));
    const int to = std::min(x1, static_cast<int>(cx + halfSpan));
    if (from > to) continue;
    std::uint32_t* span = canvas.row(y) + canvas.column(from);
    for (int x = from; x <= to; ++x) {
      const float dx = (x - cx) * inverseRx;
      const float falloff = std::max(0.0f, rowRemainder - dx * dx);
      // At most 256: through a signed conversion, which vectorises.
      const auto alpha = static_cast<std::uint32_t>(static_cast<std::int32_t>(scaledOpacity * falloff * falloff));
      blend(span[x - from], packedColour, alpha);
    }
  }
}

void drawScene(double seconds, double shutterSeconds, Canvas& canvas) {
  const int width = canvas.sceneWidth();
  const int height = canvas.sceneHeight();
  const float scale = static_cast<float>(std::min(width, height)) / 1000.0f;  // sizes relative to a 1000 px side
  const int horizon = height * 7 / 10;
  const int road = height * 8 / 10;

  // Sky from deep blue overhead to a warm glow at the horizon; dark ground below.
  const Rgb zenith{22, 34, 86}, glow{238, 138, 72}, ground{14, 14, 18};
  for (int y = canvas.firstRow(); y <= canvas.lastRow(); ++y) {
    const Rgb colour = y < horizon ? mix(zenith, glow, std::pow(static_cast<float>(y) / horizon, 1.6f)) : ground;
    canvas.fill(y, 0, width - 1, packed(colour));
  }

  // Clouds drifting to the right, wrapping around; each is a cluster of blobs.
  constexpr std::array<std::array<float, 4>, 5> clouds{{
      // x (0..1), y (0..1 of the horizon), size, speed in widths per minute
      {{0.10f, 0.25f, 1.0f, 0.9f}},
      {{0.55f, 0.15f, 1.4f, 0.6f}},
      {{0.80f, 0.45f, 0.8f, 1.2f}},
      {{0.30f, 0.60f, 1.1f, 0.75f}},
      {{0.70f, 0.75f, 0.7f, 1.0f}},
  }};
  const Rgb cloudColour{196, 170, 176};
  for (const auto& cloud : clouds) {
    const float travel = static_cast<float>(std::fmod(cloud[0] + cloud[3] * seconds / 60.0, 1.3)) - 0.15f;
    const float cx = travel * width;
    const float cy = cloud[1] * horizon;
    const float size = cloud[2] * 90.0f * scale;
    for (int part = 0; part < 4; ++part) {
      drawBlob(canvas, cx + (part - 1.5f) * size * 0.9f, cy + ((part % 2) ? -0.25f : 0.15f) * size, size * 1.3f,
               size * 0.7f, cloudColour, 0.55f, horizon - 1);
    }
  }

  // A skyline on the horizon, with a few lit windows.
  const std::uint32_t building = packed({16, 16, 22}), window = packed({250, 214, 140});
  const int blockWidth = std::max(4, static_cast<int>(46 * scale));
  for (int left = 0, index = 0; left < width; left += blockWidth, ++index) {
    const std::uint32_t hash = static_cast<std::uint32_t>(index) * 2654435761u;
    const int top = horizon - static_cast<int>((40 + hash % 140) * scale);
    const int right = std::min(width, left + blockWidth - static_cast<int>(3 * scale));
    if (right <= canvas.firstColumn() || left > canvas.lastColumn()) continue;
    for (int y = std::max(0, top); y < horizon; ++y) canvas.fill(y, left, right - 1, building);
    const int pane = std::max(1, static_cast<int>(4 * scale));
    for (int floor = 0, y = top + 2 * pane; y + pane < horizon; ++floor, y += 3 * pane) {
      for (int x = left + pane; x + pane < right; x += 3 * pane) {
        if ((hash >> ((floor * 3 + x / pane) % 29)) % 5 != 0) continue;  // most windows are dark
        for (int row = y; row < y + pane; ++row) canvas.fill(row, x, x + pane - 1, window);
      }
    }
  }

  // Car lights: white heading left on the near lane, red heading right on the
  // far one; drawn at every position they pass while the shutter is open.
  const Rgb headlight{255, 244, 214}, taillight{255, 40, 30};
  const float laneGap = 18.0f * scale;
  const float glowRadius = 16.0f * scale;
  for (int car = 0; car < 6; ++car) {
    const bool towardsLeft = car % 2 == 0;
    const float speed = (0.35f + 0.07f * car) * width;  // pixels per second
    const float start = car * 0.37f * width;
    const float y = road + (towardsLeft ? laneGap : -laneGap);
    const Rgb colour = towardsLeft ? headlight : taillight;
    const int steps = 1 + static_cast<int>(speed * shutterSeconds / (glowRadius * 0.5f));
    for (int step = 0; step < steps; ++step) {
      const double when = seconds - shutterSeconds * step / steps;
      float x = static_cast<float>(std::fmod(start + speed * when, 1.4 * width)) - 0.2f * width;
      if (towardsLeft) x = width - x;
      for (float offset : {-6.0f * scale, 6.0f * scale}) {
        drawBlob(canvas, x + offset, y, glowRadius, 10.0f * scale, colour, 0.5f, height - 1);
        drawBlob(canvas, x + offset, y, 5.0f * scale, 5.0f * scale, colour, 1.0f, height - 1);
      }
    }
  }
}

}  // namespace

bool ProceduralScene::render(double seconds, imaging::PixelBuffer& frame) {
  renderPart(seconds, {frame.width(), frame.height()}, 0, 0, frame);
  return true;
}

void ProceduralScene::renderPart(double seconds, Dimensions sceneSize, int left, int top,
                                 imaging::PixelBuffer& frame) const {
  Canvas canvas(frame, sceneSize, left, top);
  drawScene(seconds, shutterSeconds_, canvas);
}

}  // namespace tempello::capture
