#pragma once

#include "app/model/CaptureSettings.h"
#include "cli/Flags.h"
#include "platform/capture/CaptureDevice.h"

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tempello::cli {

// The manual camera values asked for with --iso, --shutter, --ev, --focus and
// --wb, in the user's units; none: automatic ("auto", or the flag left out).
struct ManualValues {
  std::optional<double> iso{};
  std::optional<double> shutterSeconds{};
  std::optional<double> exposureBias{};  // EV
  std::optional<double> lensPosition{};  // 0 nearest .. 1 farthest
  std::optional<double> kelvin{};
  bool operator==(const ManualValues&) const = default;
};

// The setters of the manual flags by name ("--iso", ...): each checks the
// value's form and the ranges that do not depend on the camera (focus 0..1,
// white balance 2500..9000 K).
const std::map<std::string, FlagSetter<ManualValues>>& manualFlagSetters();
// What is wrong with the combination: --ev steers the automatic exposure,
// which --iso and --shutter turn off.
std::optional<std::string> whyManualValuesConflict(const ManualValues& values);

// One value as the camera screen's wheel sets it: the control, its step, and
// the value at that step as the user reads it ("1004", "1/256", "+0.2 EV").
struct ManualStep {
  CameraSettingsSelected setting = CameraSettingsSelected::none;
  int step = 0;
  std::string value;
};

struct ManualStepPlan {
  std::vector<ManualStep> steps;  // in the order they are applied
  // A line for each value that is not on its wheel, saying which is used.
  std::vector<std::string> notes;
};

// The wheel steps of the asked values on `device` running `format`, each the
// nearest entry of its wheel. A value outside the device's range is an error
// naming the flag and the range; `where` says for which lens and format
// ("the wide lens at fullRes").
std::variant<ManualStepPlan, std::string> planManualSteps(const ManualValues& values,
                                                          const capture::CaptureDevice& device,
                                                          const capture::CaptureFormat& format,
                                                          const std::string& where);

}  // namespace tempello::cli
