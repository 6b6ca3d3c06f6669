#include "platform/capture/WhiteBalanceModel.h"

#include <algorithm>
#include <cmath>

namespace tempello::capture {

namespace {

constexpr double kMinTemperature = 2000;
constexpr double kMaxTemperature = 20000;
// Gain = scale × (green / channel of the light) ^ softening.
constexpr double kRedScale = 2.0;
constexpr double kBlueScale = 1.5;
constexpr double kSoftening = 0.5;
// A tint of +150 means light with twice as much green (shown as magenta once corrected).
constexpr double kTintPerDoubling = 150;

struct LinearRgb {
  double r, g, b;
};

// Light of a black body at `kelvin`, in linear sRGB with luminance 1: the
// chromaticity from the cubic fits of the Planckian locus.
LinearRgb blackBody(double kelvin) {
  const double t = std::clamp(kelvin, kMinTemperature, kMaxTemperature);
  const double t2 = t * t, t3 = t2 * t;
  const double x = t <= 4000 ? -0.2661239e9 / t3 - 0.2343589e6 / t2 + 0.8776956e3 / t + 0.179910
                             : -3.0258469e9 / t3 + 2.1070379e6 / t2 + 0.2226347e3 / t + 0.240390;
  const double x2 = x * x, x3 = x2 * x;
  const double y = t <= 2222   ? -1.1063814 * x3 - 1.34811020 * x2 + 2.18555832 * x - 0.20219683
                   : t <= 4000 ? -0.9549476 * x3 - 1.37418593 * x2 + 2.09137015 * x - 0.16748867
                               : 3.0817580 * x3 - 5.87338670 * x2 + 3.75112997 * x - 0.37001483;
  const double X = x / y, Y = 1, Z = (1 - x - y) / y;
  return {3.2406 * X - 1.5372 * Y - 0.4986 * Z, -0.9689 * X + 1.8758 * Y + 0.0415 * Z,
          0.0557 * X - 0.2040 * Y + 1.0570 * Z};
}

// Red over blue of the light: falls as the temperature rises.
double redOverBlue(double kelvin) {
  const LinearRgb light = blackBody(kelvin);
  return light.r / light.b;
}

}  // namespace

WhiteBalanceGains gainsForTemperatureAndTint(TemperatureAndTint values) {
  const LinearRgb light = blackBody(values.temperature);
  const double green = light.g * std::exp2(values.tint / kTintPerDoubling);
  return {static_cast<float>(kRedScale * std::pow(green / light.r, kSoftening)), 1.0f,
          static_cast<float>(kBlueScale * std::pow(green / light.b, kSoftening))};
}

TemperatureAndTint temperatureAndTintForGains(WhiteBalanceGains gains) {
  const double red = gains.red / gains.green, blue = gains.blue / gains.green;
  // red / blue = (kRedScale / kBlueScale) × (lightBlue / lightRed) ^ softening
  const double wanted = 1.0 / std::pow(red / blue * kBlueScale / kRedScale, 1.0 / kSoftening);
  double low = kMinTemperature, high = kMaxTemperature;
  for (int i = 0; i < 60; ++i) {
    const double middle = (low + high) / 2;
    (redOverBlue(middle) > wanted ? low : high) = middle;
  }
  const double kelvin = (low + high) / 2;
  const LinearRgb light = blackBody(kelvin);
  const double greenFactor = std::pow(red / kRedScale, 1.0 / kSoftening) * light.r / light.g;
  return {static_cast<float>(kelvin), static_cast<float>(kTintPerDoubling * std::log2(greenFactor))};
}

}  // namespace tempello::capture
