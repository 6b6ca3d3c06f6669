#pragma once

namespace tempello {

// A colour as components from 0 to 1.
struct RawColor {
  float red;
  float green;
  float blue;
  float alpha = 1.0f;

  static constexpr RawColor bytes(int r, int g, int b, float alpha = 1.0f) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, alpha};
  }
  friend constexpr bool operator==(const RawColor&, const RawColor&) = default;
};

// The application's shared palette.
struct HVRawColors {
  static constexpr RawColor surface = RawColor::bytes(26, 29, 29);         // bars and panels
  static constexpr RawColor barSurface = RawColor::bytes(26, 29, 29);      // gallery top bar
  static constexpr RawColor background = RawColor::bytes(26, 26, 29);      // screen backgrounds
  static constexpr RawColor deepBackground = RawColor::bytes(11, 12, 11);  // camera screen backdrop
  static constexpr RawColor white = RawColor::bytes(255, 255, 255);        // text and ticks
  static constexpr RawColor white50 = RawColor::bytes(255, 255, 255, 0.5f);  // preview overlays
  static constexpr RawColor white60 = RawColor::bytes(255, 255, 255, 0.6f);  // minor ticks, level lines
  static constexpr RawColor accent = RawColor::bytes(74, 248, 189);        // selection, tints
  static constexpr RawColor mutedAccent = RawColor::bytes(130, 169, 165);  // sign-in secondary accent
};

// Shared dimensions, in points.
struct HVDimensions {
  static constexpr double barHeight = 45;             // camera screen's settings bar
  static constexpr double wheelMarkHeight = 30;       // the wheel's fixed centre mark
  static constexpr double wheelMajorTickHeight = 24;  // every fourth wheel tick
  static constexpr double wheelMinorTickHeight = 16;  // the other wheel ticks
  static constexpr double wheelStep = 10;             // between ticks; offset of step s is s * wheelStep
};

}  // namespace tempello
