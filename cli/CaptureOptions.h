#pragma once

#include "app/model/CaptureSettings.h"
#include "cli/CameraChoice.h"
#include "cli/ManualFlags.h"
#include "platform/media/EncoderQuality.h"
#include "platform/base/DeviceOrientation.h"

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tempello::cli {

// What `tempello capture` was asked to do.
struct CaptureOptions {
  CapturePlan plan;
  VideoFormaSelected format = VideoFormaSelected::fullRes;
  TimerOptions timer = TimerOptions::timer0;
  ActiveBackCamera lens = ActiveBackCamera::wideAngle;
  CameraChoice camera;
  std::optional<int> captureSpeed;                 // motion-blur speed 0..3 for this run, over the preference
  std::optional<media::EncoderQuality> quality;    // none: the best that keeps up with the interval
  ManualValues manual;                             // set on the camera before the first frame
  DeviceOrientation orientation = DeviceOrientation::portrait;  // how the camera is held; the movie plays upright
  bool dryRun = false;                             // print the plan, record nothing
  bool help = false;
};

// A flag the command cannot take, with a message that says how to mend it.
struct UsageError {
  std::string message;
};

// Parses the arguments after "capture"; flags take "--flag value" or "--flag=value".
std::variant<CaptureOptions, UsageError> parseCaptureOptions(const std::vector<std::string>& arguments);

// Every flag parseCaptureOptions takes.
std::vector<std::string> captureFlags();

extern const char* const kCaptureUsage;

}  // namespace tempello::cli
