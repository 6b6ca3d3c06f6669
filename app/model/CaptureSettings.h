#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tempello {

// The long-exposure effect: frame averaging or per-pixel maximum.
enum class SlowShutterMode { motionBlur, lightTrails };
// The back lens in use.
enum class ActiveBackCamera { wideAngle, ultraWideAngle, telefoto };
// Self-timer choices; the value is the countdown in seconds.
enum class TimerOptions : int { timer0 = 0, timer3 = 3, timer10 = 10, timer20 = 20 };
// Recording format; selects the movie size.
enum class VideoFormaSelected { fullRes, cine4k };
// Which manual control the scroll wheel edits.
enum class CameraSettingsSelected { none, exposureBias, focus, iso, whiteBalance, shutterSpeed };
// Whether each recorded frame is a stacked long exposure or the plain current frame.
enum class RecordingMode { longExposure, stillMode };
// State of the setup panel and of the capture readout.
enum class ViewState { hidden, showing, recording };
// The plan setting the setup panel's wheel edits.
enum class RecapViewSetting { Frames, Delay, Effects };

// Every case, in declaration order.
template <typename Enum>
struct AllCases;
template <>
struct AllCases<SlowShutterMode> {
  static constexpr std::array values{SlowShutterMode::motionBlur, SlowShutterMode::lightTrails};
};
template <>
struct AllCases<ActiveBackCamera> {
  static constexpr std::array values{ActiveBackCamera::wideAngle, ActiveBackCamera::ultraWideAngle,
                                     ActiveBackCamera::telefoto};
};
template <>
struct AllCases<TimerOptions> {
  static constexpr std::array values{TimerOptions::timer0, TimerOptions::timer3, TimerOptions::timer10,
                                     TimerOptions::timer20};
};

template <typename Enum>
constexpr const auto& allCases() {
  return AllCases<Enum>::values;
}

// The position of `value` in declaration order.
template <typename Enum>
constexpr std::size_t caseIndex(Enum value) {
  const auto& cases = allCases<Enum>();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    if (cases[i] == value) return i;
  }
  return 0;
}

// The case after `value` in declaration order, wrapping from the last to the first.
template <typename Enum>
constexpr Enum next(Enum value) {
  const auto& cases = allCases<Enum>();
  return cases[(caseIndex(value) + 1) % cases.size()];
}

std::string_view rawValue(SlowShutterMode mode);
// "motionBlur" and "lightTrails" only.
std::optional<SlowShutterMode> slowShutterModeFromRaw(std::string_view raw);

constexpr int rawValue(TimerOptions timer) { return static_cast<int>(timer); }
// 0, 3, 10 and 20 only.
std::optional<TimerOptions> timerOptionsFromRaw(int seconds);

// What one time-lapse records: edited by the setup panel, copied by the recorder.
struct CapturePlan {
  std::int64_t nframes = 30;          // frames requested
  std::int64_t delay = 0;             // 0: half a second between frames; k >= 1: k seconds
  std::int64_t longExposureTime = 0;  // 0: off; 1: half a second; k >= 2: k - 1 seconds
  std::int64_t frameRate = 30;        // frames per second of the movie
  SlowShutterMode slowShutterMode = SlowShutterMode::motionBlur;

  friend bool operator==(const CapturePlan&, const CapturePlan&) = default;
};

// Highest step of each setup wheel (step 0 is the left end).
constexpr int kFramesHighestStep = 199;
constexpr int kDelayHighestStep = 60;
constexpr int kEffectsHighestStep = 31;

std::int64_t framesForStep(int step, std::int64_t frameRate = 30);
int stepForFrames(std::int64_t frames, std::int64_t frameRate = 30);
std::string delayLabel(std::int64_t delay);
std::string longExposureLabel(std::int64_t longExposureTime);

// Wall-clock time a plan takes, and the length of the movie it makes, in seconds.
float captureDurationSeconds(const CapturePlan& plan);
float outputDurationSeconds(const CapturePlan& plan);
// "HH:MM:SS"; hours are not capped at two digits.
std::string formatDuration(float seconds);

}  // namespace tempello
