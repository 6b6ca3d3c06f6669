#include "platform/capture/ProceduralScene.h"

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

std::uint32_t* pixelRow(imaging::PixelBuffer& frame, int y) { return reinterpret_cast<std::uint32_t*>(frame.row(y)); }

// Blends `colour` over the pixel with weight alpha / 256.
void blend(std::uint32_t& pixel, std::uint32_t colour, std::uint32_t alpha) {
  const std::uint32_t keep = 256 - alpha;
  const std::uint32_t redBlue = ((pixel & 0xFF00FFu) * keep + (colour & 0xFF00FFu) * alpha) >> 8 & 0xFF00FFu;
  const std::uint32_t green = ((pixel & 0x00FF00u) * keep + (colour & 0x00FF00u) * alpha) >> 8 & 0x00FF00u;
  pixel = 0xFF000000u | redBlue | green;
}

// A soft round blob: full at the centre, fading to nothing at the radius.
void drawBlob(imaging::PixelBuffer& frame, float cx, float cy, float rx, float ry, Rgb colour, float opacity,
              int lastRow) {
  const int x0 = std::max(0, static_cast<int>(cx - rx));
  const int x1 = std::min(frame.width() - 1, static_cast<int>(cx + rx));
  const int y0 = std::max(0, static_cast<int>(cy - ry));
  const int y1 = std::min(lastRow, static_cast<int>(cy + ry));
  const std::uint32_t packedColour = packed(colour);
  const float scaledOpacity = opacity * 256.0f;
  for (int y = y0; y <= y1; ++y) {
    const float dy = (y - cy) / ry;
    const float rowRemainder = 1.0f - dy * dy;
    if (rowRemainder <= 0.0f) continue;
    // Only the span of this row inside the ellipse.
    const float halfSpan = rx * std::sqrt(rowRemainder);
    const int from = std::max(x0, static_cast<int>(std::ceil(cx - halfSpan)));
    const int to = std::min(x1, static_cast<int>(cx + halfSpan));
    std::uint32_t* row = pixelRow(frame, y);
    const float inverseRx = 1.0f / rx;
    for (int x = from; x <= to; ++x) {
      const float dx = (x - cx) * inverseRx;
      const float falloff = std::max(0.0f, rowRemainder - dx * dx);
      blend(row[x], packedColour, static_cast<std::uint32_t>(scaledOpacity * falloff * falloff));
    }
  }
}

}  // namespace

bool ProceduralScene::render(double seconds, imaging::PixelBuffer& frame) {
  const int width = frame.width();
  const int height = frame.height();
  const float scale = static_cast<float>(std::min(width, height)) / 1000.0f;  // sizes relative to a 1000 px side
  const int horizon = height * 7 / 10;
  const int road = height * 8 / 10;

  // Sky from deep blue overhead to a warm glow at the horizon; dark ground below.
  const Rgb zenith{22, 34, 86}, glow{238, 138, 72}, ground{14, 14, 18};
  for (int y = 0; y < height; ++y) {
    const Rgb colour = y < horizon ? mix(zenith, glow, std::pow(static_cast<float>(y) / horizon, 1.6f)) : ground;
    std::fill_n(pixelRow(frame, y), width, packed(colour));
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
      drawBlob(frame, cx + (part - 1.5f) * size * 0.9f, cy + ((part % 2) ? -0.25f : 0.15f) * size, size * 1.3f,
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
    for (int y = std::max(0, top); y < horizon; ++y) std::fill(pixelRow(frame, y) + left, pixelRow(frame, y) + right, building);
    const int pane = std::max(1, static_cast<int>(4 * scale));
    for (int floor = 0, y = top + 2 * pane; y + pane < horizon; ++floor, y += 3 * pane) {
      for (int x = left + pane; x + pane < right; x += 3 * pane) {
        if ((hash >> ((floor * 3 + x / pane) % 29)) % 5 != 0) continue;  // most windows are dark
        for (int row = y; row < y + pane; ++row) std::fill_n(pixelRow(frame, row) + x, pane, window);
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
    const int steps = 1 + static_cast<int>(speed * shutterSeconds_ / (glowRadius * 0.5f));
    for (int step = 0; step < steps; ++step) {
      const double when = seconds - shutterSeconds_ * step / steps;
      float x = static_cast<float>(std::fmod(start + speed * when, 1.4 * width)) - 0.2f * width;
      if (towardsLeft) x = width - x;
      for (float offset : {-6.0f * scale, 6.0f * scale}) {
        drawBlob(frame, x + offset, y, glowRadius, 10.0f * scale, colour, 0.5f, height - 1);
        drawBlob(frame, x + offset, y, 5.0f * scale, 5.0f * scale, colour, 1.0f, height - 1);
      }
    }
  }
  return true;
}

}  // namespace tempello::capture
