#include "cli/CaptureOptions.h"

#include "cli/Flags.h"

#include <charconv>
#include <functional>
#include <map>

namespace tempello::cli {

const char* const kCaptureUsage =
    "usage: tempello capture [--frames N] [--interval 0.5s|Ns] [--format fullRes|cine4k]\n"
    "                        [--timer 0|3|10|20] [--exposure 0.5s|Ns] [--effect motionBlur|lightTrails]\n"
    "                        [--speed unlimited|veryFast|fast|normal] [--lens wide|ultraWide|tele]\n"
    "                        [--camera auto|v4l2[:DEVICE]|sim[:FILE]] [--quality fast|balanced|best]\n"
    "                        [--iso N|auto] [--shutter 1/N|Ns|auto] [--ev EV|auto] [--focus 0..1|auto]\n"
    "                        [--wb 2500..9000|auto]\n"
    "                        [--orientation portrait|landscapeLeft|landscapeRight] [--dry-run]\n"
    "\n"
    "Records a time-lapse from the camera and stores the movie in the video library.\n"
    "  --frames N        frames to take, 2 to 6000 (default 30)\n"
    "  --interval T      time between frames: 0.5s, or 1s to 60s in whole seconds (default 0.5s)\n"
    "  --format F        fullRes (3024 x 4032) or cine4k (2016 x 3840) (default fullRes)\n"
    "  --timer S         self-timer before the first frame: 0, 3, 10 or 20 seconds (default 0)\n"
    "  --exposure T      make every frame a long exposure of 0.5s, or 1s to 30s in whole seconds\n"
    "                    (default off)\n"
    "  --effect E        long-exposure effect: motionBlur (averaged) or lightTrails (brightest)\n"
    "                    (default motionBlur)\n"
    "  --speed S         how quickly motion blur forgets: unlimited (the whole exposure), veryFast,\n"
    "                    fast or normal (default: the saved preference)\n"
    "  --lens L          the back lens: wide (default), ultraWide or tele\n"
    "  --camera C        auto: a real camera when there is one, else the simulated one (default);\n"
    "                    v4l2: the first real (V4L2) camera; v4l2:DEVICE: that one (/dev/video0);\n"
    "                    sim: the simulated camera over its dusk scene; sim:FILE: the simulated\n"
    "                    camera replaying a video file as its scene (tempello cameras lists them)\n"
    "  --quality Q       how hard the encoder works on each frame: fast, balanced or best; slower\n"
    "                    levels make smaller files of the same picture (default: the best level\n"
    "                    that keeps up with the interval)\n"
    "Manual camera values, as the camera screen's wheels set them (default auto for each); a value\n"
    "between two steps of a wheel takes the nearest, and says so:\n"
    "  --iso N           ISO, within the lens's range for the format\n"
    "  --shutter T       shutter time: 1/N of a second (1/250) or seconds (0.5s), within the lens's range\n"
    "  --ev EV           exposure bias of the automatic exposure, in 0.2 EV steps (not with --iso or\n"
    "                    --shutter)\n"
    "  --focus P         lens position from 0 (nearest) to 1 (farthest), in 0.02 steps\n"
    "  --wb K            white balance: colour temperature from 2500 to 9000 kelvin, in 100 K steps\n"
    "  --orientation O   how the device is held: portrait (default), landscapeLeft (turned a quarter\n"
    "                    counterclockwise) or landscapeRight; the movie is marked to play upright\n"
    "  --dry-run         print the plan (durations, movie size, camera values) and record nothing\n"
    "  -h, --help        print this help and end\n"
    "Press Ctrl-C to stop early: the frames taken so far are kept when there are at least 2.\n";

namespace {

std::optional<long> wholeNumber(std::string_view text) {
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

using Setter = FlagSetter<CaptureOptions>;

std::optional<std::string> setFrames(CaptureOptions& options, const std::string& value) {
  const auto frames = wholeNumber(value);
  if (!frames || *frames < 2 || *frames > 6000) return "--frames takes a whole number from 2 to 6000, not '" + value + "'";
  options.plan.nframes = *frames;
  return std::nullopt;
}

// "0.5s" gives 0; "Ns" (the "s" may be left out) with N from 1 to `most` gives N.
std::optional<long> halfOrWholeSeconds(std::string_view text, long most) {
  if (text.ends_with('s')) text.remove_suffix(1);
  if (text == "0.5") return 0;
  const auto seconds = wholeNumber(text);
  if (!seconds || *seconds < 1 || *seconds > most) return std::nullopt;
  return seconds;
}

std::optional<std::string> setInterval(CaptureOptions& options, const std::string& value) {
  const auto seconds = halfOrWholeSeconds(value, 60);
  if (!seconds) return "--interval takes 0.5s or a whole number of seconds from 1s to 60s, not '" + value + "'";
  options.plan.delay = *seconds;
  return std::nullopt;
}

std::optional<std::string> setFormat(CaptureOptions& options, const std::string& value) {
  if (value == "fullRes") {
    options.format = VideoFormaSelected::fullRes;
  } else if (value == "cine4k") {
    options.format = VideoFormaSelected::cine4k;
  } else {
    return "--format takes fullRes or cine4k, not '" + value + "'";
  }
  return std::nullopt;
}

std::optional<std::string> setTimer(CaptureOptions& options, const std::string& value) {
  std::string_view number = value;
  if (number.ends_with('s')) number.remove_suffix(1);
  const auto seconds = wholeNumber(number);
  const auto timer = seconds ? timerOptionsFromRaw(static_cast<int>(*seconds)) : std::nullopt;
  if (!timer) return "--timer takes 0, 3, 10 or 20 (seconds), not '" + value + "'";
  options.timer = *timer;
  return std::nullopt;
}

std::optional<std::string> setExposure(CaptureOptions& options, const std::string& value) {
  const auto seconds = halfOrWholeSeconds(value, 30);
  if (!seconds) return "--exposure takes 0.5s or a whole number of seconds from 1s to 30s, not '" + value + "'";
  // Step 1 exposes half a second, step k >= 2 exposes k - 1 seconds.
  options.plan.longExposureTime = *seconds == 0 ? 1 : *seconds + 1;
  return std::nullopt;
}

std::optional<std::string> setEffect(CaptureOptions& options, const std::string& value) {
  const auto mode = slowShutterModeFromRaw(value);
  if (!mode) return "--effect takes motionBlur or lightTrails, not '" + value + "'";
  options.plan.slowShutterMode = *mode;
  return std::nullopt;
}

std::optional<std::string> setSpeed(CaptureOptions& options, const std::string& value) {
  const char* const speeds[] = {"unlimited", "veryFast", "fast", "normal"};
  for (int index = 0; index < 4; ++index) {
    if (value == speeds[index]) {
      options.captureSpeed = index;
      return std::nullopt;
    }
  }
  return "--speed takes unlimited, veryFast, fast or normal, not '" + value + "'";
}

std::optional<std::string> setLens(CaptureOptions& options, const std::string& value) {
  const auto lens = lensFromName(value);
  if (!lens) return "--lens takes wide, ultraWide or tele, not '" + value + "'";
  options.lens = *lens;
  return std::nullopt;
}

std::optional<std::string> setQuality(CaptureOptions& options, const std::string& value) {
  const auto quality = media::qualityFromName(value);
  if (!quality) return "--quality takes fast, balanced or best, not '" + value + "'";
  options.quality = *quality;
  return std::nullopt;
}

std::optional<std::string> setOrientation(CaptureOptions& options, const std::string& value) {
  const std::pair<const char*, DeviceOrientation> names[] = {{"portrait", DeviceOrientation::portrait},
                                                             {"landscapeLeft", DeviceOrientation::landscapeLeft},
                                                             {"landscapeRight", DeviceOrientation::landscapeRight}};
  for (const auto& [name, orientation] : names) {
    if (value == name) {
      options.orientation = orientation;
      return std::nullopt;
    }
  }
  return "--orientation takes portrait, landscapeLeft or landscapeRight, not '" + value + "'";
}

std::optional<std::string> setCamera(CaptureOptions& options, const std::string& value) {
  return setCameraFlag(options.camera, value);
}

std::map<std::string, Setter> makeSetters() {
  std::map<std::string, Setter> table{
      {"--frames", setFrames}, {"--interval", setInterval}, {"--format", setFormat},
      {"--timer", setTimer},   {"--exposure", setExposure}, {"--effect", setEffect},
      {"--speed", setSpeed},   {"--lens", setLens},         {"--camera", setCamera},
      {"--quality", setQuality}, {"--orientation", setOrientation},
  };
  for (const auto& [flag, setter] : manualFlagSetters()) {
    table.emplace(flag, [setter](CaptureOptions& options, const std::string& value) {
      return setter(options.manual, value);
    });
  }
  return table;
}

const std::map<std::string, Setter>& setters() {
  static const std::map<std::string, Setter> table = makeSetters();
  return table;
}

const Switches<CaptureOptions>& switches() {
  static const Switches<CaptureOptions> table{
      {"--help", [](CaptureOptions& options) { options.help = true; }},
      {"-h", [](CaptureOptions& options) { options.help = true; }},
      {"--dry-run", [](CaptureOptions& options) { options.dryRun = true; }},
  };
  return table;
}

}  // namespace

std::variant<CaptureOptions, UsageError> parseCaptureOptions(const std::vector<std::string>& arguments) {
  CaptureOptions options;
  if (auto error = applyFlags(arguments, setters(), options, switches())) return UsageError{*error};
  if (auto conflict = whyManualValuesConflict(options.manual)) return UsageError{*conflict};
  return options;
}

std::vector<std::string> captureFlags() { return flagNames(setters(), switches()); }

}  // namespace tempello::cli
