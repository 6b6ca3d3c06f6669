#include "cli/ManualFlags.h"

#include "app/engine/ManualValueTables.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace tempello::cli {

namespace {

constexpr double kLowestKelvin = kWhiteBalanceLowestKelvin;
constexpr double kHighestKelvin = kWhiteBalanceLowestKelvin + kWhiteBalanceHighestStep * kKelvinPerStep;

// A finite decimal number, the whole text; a leading "+" is allowed.
std::optional<double> decimal(std::string_view text) {
  if (text.starts_with('+') && !text.starts_with("+-")) text.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::string formatted(const char* format, double value) {
  char text[48];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string number(double value) { return formatted("%g", value); }

// A shutter time as the wheel shows it: "1/250" below a second, "1s" and up.
std::string shutterText(double seconds) {
  return seconds < 1 ? "1/" + formatted("%.0f", 1 / seconds) : number(seconds) + "s";
}

// A shutter time as the user may have written it: "1/250", or "0.3s" where
// the denominator is not whole.
std::string askedShutterText(double seconds) {
  const double denominator = 1 / seconds;
  if (std::abs(denominator - std::round(denominator)) < 1e-6 * denominator) return shutterText(seconds);
  return number(seconds) + "s";
}

bool sameValue(double a, double b) { return std::abs(a - b) <= 1e-6 * std::max(1.0, std::abs(b)); }

// Sets `field` from the text: "auto" clears it; otherwise `parse` gives the
// value or none, and `expected` says what the flag takes.
std::optional<std::string> setOrAuto(std::optional<double>& field, const std::string& flag, const std::string& value,
                                     const std::function<std::optional<double>(std::string_view)>& parse,
                                     const std::string& expected) {
  if (value == "auto") {
    field.reset();
    return std::nullopt;
  }
  const std::optional<double> parsed = parse(value);
  if (!parsed) return flag + " takes " + expected + ", or auto, not '" + value + "'";
  field = parsed;
  return std::nullopt;
}

std::optional<double> positive(std::string_view text) {
  const auto value = decimal(text);
  return value && *value > 0 ? value : std::nullopt;
}

// "1/250", or seconds with or without "s": "0.5s", "2".
std::optional<double> shutterSeconds(std::string_view text) {
  if (text.starts_with("1/")) {
    const auto denominator = positive(text.substr(2));
    return denominator ? std::optional<double>(1 / *denominator) : std::nullopt;
  }
  if (text.ends_with('s')) text.remove_suffix(1);
  return positive(text);
}

std::optional<double> within(std::optional<double> value, double low, double high) {
  return value && *value >= low && *value <= high ? value : std::nullopt;
}

std::optional<std::string> setIso(ManualValues& values, const std::string& value) {
  return setOrAuto(values.iso, "--iso", value, positive, "an ISO value such as 400");
}

std::optional<std::string> setShutter(ManualValues& values, const std::string& value) {
  return setOrAuto(values.shutterSeconds, "--shutter", value, shutterSeconds,
                   "a shutter time as 1/N of a second (1/250) or in seconds (0.5s)");
}

std::optional<std::string> setEv(ManualValues& values, const std::string& value) {
  return setOrAuto(values.exposureBias, "--ev", value, decimal, "an exposure bias in EV such as -1.4 or 0.6");
}

std::optional<std::string> setFocus(ManualValues& values, const std::string& value) {
  return setOrAuto(
      values.lensPosition, "--focus", value, [](std::string_view text) { return within(decimal(text), 0, 1); },
      "a lens position from 0 (nearest) to 1 (farthest)");
}

std::optional<std::string> setWhiteBalance(ManualValues& values, const std::string& value) {
  return setOrAuto(
      values.kelvin, "--wb", value,
      [](std::string_view text) {
        if (text.ends_with('K')) text.remove_suffix(1);
        return within(decimal(text), kLowestKelvin, kHighestKelvin);
      },
      "a colour temperature from " + number(kLowestKelvin) + " to " + number(kHighestKelvin) + " (kelvin)");
}

// The values of a wheel's steps 0 … highest.
std::vector<float> wheelValues(int highest, float (*valueAt)(int step)) {
  std::vector<float> wheel;
  for (int step = 0; step <= highest; ++step) wheel.push_back(valueAt(step));
  return wheel;
}

// Finds the wheel's entry nearest `asked`: its step, and a note when it is not `asked` itself.
template <typename Number>
int nearestStep(const std::vector<Number>& wheel, double asked, const std::string& flag, const std::string& askedText,
                const std::string& wheelName, const std::function<std::string(double)>& show,
                std::vector<std::string>& notes) {
  const std::size_t index = nearestIndex(wheel, asked);
  const double entry = static_cast<double>(wheel[index]);
  if (!sameValue(entry, asked)) {
    notes.push_back(flag + " " + askedText + " is not on the " + wheelName + " wheel; using " + show(entry));
  }
  return static_cast<int>(index);
}

}  // namespace

const std::map<std::string, FlagSetter<ManualValues>>& manualFlagSetters() {
  static const std::map<std::string, FlagSetter<ManualValues>> table{
      {"--iso", setIso}, {"--shutter", setShutter}, {"--ev", setEv}, {"--focus", setFocus}, {"--wb", setWhiteBalance},
  };
  return table;
}

std::optional<std::string> whyManualValuesConflict(const ManualValues& values) {
  if (values.exposureBias && (values.iso || values.shutterSeconds)) {
    return "--ev steers the automatic exposure, which --iso and --shutter turn off: give --ev alone, or --iso and "
           "--shutter without it";
  }
  return std::nullopt;
}

std::variant<ManualStepPlan, std::string> planManualSteps(const ManualValues& values,
                                                          const capture::CaptureDevice& device,
                                                          const capture::CaptureFormat& format,
                                                          const std::string& where) {
  ManualStepPlan plan;
  auto outOfRange = [&](const std::string& flag, const std::string& low, const std::string& high,
                        const std::string& asked) {
    return flag + " takes " + low + " to " + high + " with " + where + ", not " + asked;
  };

  if (values.iso) {
    const double iso = *values.iso;
    if (iso < format.minISO || iso > format.maxISO) {
      return outOfRange("--iso", number(format.minISO), number(format.maxISO), number(iso));
    }
    const std::vector<float> wheel = isoSteps(format.minISO, format.maxISO);
    const int step = nearestStep(wheel, iso, "--iso", number(iso), "ISO", number, plan.notes);
    plan.steps.push_back({CameraSettingsSelected::iso, step, number(wheel[static_cast<std::size_t>(step)])});
  }

  if (values.shutterSeconds) {
    const double seconds = *values.shutterSeconds;
    if (!(seconds >= format.minExposureDuration * (1 - 1e-9) && seconds <= format.maxExposureDuration * (1 + 1e-9))) {
      return outOfRange("--shutter", shutterText(format.minExposureDuration), shutterText(format.maxExposureDuration),
                        askedShutterText(seconds));
    }
    const std::vector<int>& wheel = shutterDenominators();
    // The wheel's entries are denominators; the time used is kept in the format's range.
    auto shown = [&](double denominator) {
      return shutterText(std::clamp(1 / denominator, format.minExposureDuration, format.maxExposureDuration));
    };
    const int step = nearestStep(wheel, 1 / seconds, "--shutter", askedShutterText(seconds), "shutter", shown,
                                 plan.notes);
    plan.steps.push_back({CameraSettingsSelected::shutterSpeed, step, shown(wheel[static_cast<std::size_t>(step)])});
  }

  if (values.exposureBias) {
    const double bias = *values.exposureBias;
    const int highest = biasHighestStep(device.minExposureTargetBias(), device.maxExposureTargetBias());
    // What the wheel reaches of the device's range.
    const double low = std::max<double>(device.minExposureTargetBias(), biasForStep(0));
    const double high = std::min<double>(device.maxExposureTargetBias(), biasForStep(highest));
    auto ev = [](double value) { return formatted("%+.1f", value); };
    if (bias < low - 1e-6 || bias > high + 1e-6) return outOfRange("--ev", ev(low), ev(high) + " EV", number(bias));
    const std::vector<float> wheel = wheelValues(highest, biasForStep);
    const int step = nearestStep(wheel, bias, "--ev", number(bias), "exposure-bias (0.2 EV steps)", ev, plan.notes);
    plan.steps.push_back({CameraSettingsSelected::exposureBias, step, ev(wheel[static_cast<std::size_t>(step)]) + " EV"});
  }

  if (values.lensPosition) {
    const std::vector<float> wheel = wheelValues(kFocusHighestStep, lensPositionForStep);
    auto lens = [](double value) { return formatted("%.2f", value); };
    const int step = nearestStep(wheel, *values.lensPosition, "--focus", number(*values.lensPosition),
                                 "focus (0.02 steps)", lens, plan.notes);
    plan.steps.push_back({CameraSettingsSelected::focus, step, lens(wheel[static_cast<std::size_t>(step)])});
  }

  if (values.kelvin) {
    const std::vector<float> wheel = wheelValues(kWhiteBalanceHighestStep, temperatureForStep);
    auto kelvin = [](double value) { return formatted("%.0fK", value); };
    const int step = nearestStep(wheel, *values.kelvin, "--wb", number(*values.kelvin), "white-balance (100 K steps)",
                                 kelvin, plan.notes);
    plan.steps.push_back({CameraSettingsSelected::whiteBalance, step, kelvin(wheel[static_cast<std::size_t>(step)])});
  }
  return plan;
}

}  // namespace tempello::cli
