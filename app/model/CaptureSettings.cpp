#include "app/model/CaptureSettings.h"

#include "app/model/DecimalText.h"

#include <cstdio>

namespace tempello {

std::string_view rawValue(SlowShutterMode mode) {
  return mode == SlowShutterMode::motionBlur ? "motionBlur" : "lightTrails";
}

std::optional<SlowShutterMode> slowShutterModeFromRaw(std::string_view raw) {
  for (auto mode : allCases<SlowShutterMode>()) {
    if (rawValue(mode) == raw) return mode;
  }
  return std::nullopt;
}

std::optional<TimerOptions> timerOptionsFromRaw(int seconds) {
  for (auto timer : allCases<TimerOptions>()) {
    if (rawValue(timer) == seconds) return timer;
  }
  return std::nullopt;
}

std::int64_t framesForStep(int step, std::int64_t frameRate) { return frameRate * (step + 1); }

int stepForFrames(std::int64_t frames, std::int64_t frameRate) { return static_cast<int>(frames / frameRate - 1); }

std::string delayLabel(std::int64_t delay) {
  return delay == 0 ? decimalText(0.5, 1) + "s" : std::to_string(delay) + "s";
}

std::string longExposureLabel(std::int64_t longExposureTime) {
  if (longExposureTime == 0) return "Off";
  if (longExposureTime == 1) return decimalText(0.5, 1) + "s";
  return std::to_string(longExposureTime - 1) + "s";
}

// Seconds of exposure a long-exposure step adds to every frame: the step's label,
// which is also how long the recorder holds each stacking window open.
static float longExposureSeconds(std::int64_t longExposureTime) {
  if (longExposureTime == 0) return 0.0f;
  if (longExposureTime == 1) return 0.5f;
  return static_cast<float>(longExposureTime - 1);
}

float captureDurationSeconds(const CapturePlan& plan) {
  float perFrame = plan.delay != 0 ? static_cast<float>(plan.delay) : 0.5f;
  perFrame += longExposureSeconds(plan.longExposureTime);
  return perFrame * static_cast<float>(plan.nframes);
}

float outputDurationSeconds(const CapturePlan& plan) {
  return static_cast<float>(plan.nframes / plan.frameRate);
}

std::string formatDuration(float seconds) {
  const int hours = static_cast<int>(seconds / 3600);
  const int minutes = static_cast<int>(seconds / 60) % 60;
  const int wholeSeconds = static_cast<int>(seconds) % 60;
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", hours, minutes, wholeSeconds);
  return text;
}

}  // namespace tempello
