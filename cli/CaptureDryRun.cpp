#include "cli/CaptureDryRun.h"

#include "app/recording/TimeLapseRecorder.h"
#include "cli/CapturePreflight.h"

#include <sstream>

namespace tempello::cli {

namespace {

const char* const kSpeedNames[] = {"unlimited", "veryFast", "fast", "normal"};

std::string longExposureText(const CaptureOptions& options) {
  const CapturePlan& plan = options.plan;
  if (plan.longExposureTime == 0) return "off";
  std::string text = longExposureLabel(plan.longExposureTime) + " a frame, " +
                     std::string(rawValue(plan.slowShutterMode));
  if (plan.slowShutterMode == SlowShutterMode::motionBlur) {
    text += options.captureSpeed ? std::string(", speed ") + kSpeedNames[*options.captureSpeed]
                                 : ", speed from the saved preference";
  }
  return text;
}

const ManualStep* stepFor(const ManualStepPlan& manual, CameraSettingsSelected setting) {
  for (const ManualStep& step : manual.steps) {
    if (step.setting == setting) return &step;
  }
  return nullptr;
}

// The value a wheel was set to, or what the camera does with it by itself.
std::string manualText(const ManualStepPlan& manual, CameraSettingsSelected setting, const std::string& otherwise) {
  const ManualStep* step = stepFor(manual, setting);
  return step != nullptr ? step->value : otherwise;
}

}  // namespace

std::string dryRunText(const CaptureOptions& options, const capture::CaptureFormat& cameraFormat,
                       const ManualStepPlan& manual) {
  const CapturePlan& plan = options.plan;
  const auto [width, height] = movieSize(options.format);
  // A manual ISO keeps the shutter time the automatic exposure had, and the other way round.
  const bool customExposure = stepFor(manual, CameraSettingsSelected::iso) != nullptr ||
                              stepFor(manual, CameraSettingsSelected::shutterSpeed) != nullptr;
  const std::string kept = customExposure ? "kept as the automatic exposure left it" : "auto";

  std::ostringstream text;
  text << "Capture plan (dry run: nothing is recorded)\n"
       << "  frames         " << plan.nframes << ", one every " << delayLabel(plan.delay) << "\n"
       << "  long exposure  " << longExposureText(options) << "\n"
       << "  format         " << (options.format == VideoFormaSelected::cine4k ? "cine4k" : "fullRes") << ": movie "
       << width << " x " << height << ", camera " << cameraFormat.dimensions.width << " x "
       << cameraFormat.dimensions.height << " at " << cameraFormat.maxFrameRate << " fps\n"
       << "  lens           " << lensName(options.lens) << "\n"
       << "  self-timer     " << (options.timer == TimerOptions::timer0 ? std::string("off")
                                                                         : std::to_string(rawValue(options.timer)) + "s")
       << "\n"
       << "  ISO            " << manualText(manual, CameraSettingsSelected::iso, kept) << "\n"
       << "  shutter        " << manualText(manual, CameraSettingsSelected::shutterSpeed, kept) << "\n"
       << "  exposure bias  " << manualText(manual, CameraSettingsSelected::exposureBias, customExposure ? "0.0 EV" : "auto")
       << "\n"
       << "  focus          " << manualText(manual, CameraSettingsSelected::focus, "auto") << "\n"
       << "  white balance  " << manualText(manual, CameraSettingsSelected::whiteBalance, "auto") << "\n"
       << "CAPTURE  " << formatDuration(captureDurationSeconds(plan)) << "\n"
       << "OUTPUT   " << formatDuration(outputDurationSeconds(plan)) << "\n"
       << "Movie    about " << megabytes(estimatedMovieBytes(options)) << " (" << plan.nframes << " frames at quality "
       << media::qualityName(captureQuality(options)) << ")\n";
  return text.str();
}

}  // namespace tempello::cli
