#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/capture/CaptureTypes.h"

namespace tempello::capture::v4l2 {

// The exposure, focus and white balance controls of a V4L2 camera, in the
// units of the device model: exposure in seconds, ISO, bias in EV, lens
// position 0 (nearest) .. 1 (farthest), colour temperature in kelvin.
//
// Error policy: values, never exceptions. A control that is disabled,
// read-only or cannot be read counts as missing; write() returns what the
// device refused as a ControlFailure.
//
// Where the device's controls come from:
// - exposure mode: V4L2_CID_EXPOSURE_AUTO. Continuous automatic exposure is its
//   AUTO entry, or APERTURE_PRIORITY where AUTO is missing (most webcams);
//   custom and locked are MANUAL. Without the control the camera exposes by
//   itself, unless it has a manual exposure time: then it is always manual.
// - exposure duration: V4L2_CID_EXPOSURE_ABSOLUTE (units of 100 us).
// - ISO: V4L2_CID_ISO_SENSITIVITY (an integer menu of ISO values), with
//   V4L2_CID_ISO_SENSITIVITY_AUTO turned to manual for a chosen ISO. Without
//   it, V4L2_CID_GAIN or V4L2_CID_ANALOGUE_GAIN spread linearly over ISO
//   100..3200: a gain has no absolute unit, and that span is what a small
//   sensor's gain typically covers, so the ISO controls of the interface keep
//   a familiar scale.
// - bias: V4L2_CID_AUTO_EXPOSURE_BIAS (units of 0.001 EV).
// - focus: V4L2_CID_FOCUS_AUTO (continuous / locked), V4L2_CID_AUTO_FOCUS_START
//   (one-shot), V4L2_CID_FOCUS_ABSOLUTE for the lens position (larger values
//   focus closer, so position 0 is its maximum).
// - white balance: V4L2_CID_AUTO_WHITE_BALANCE (continuous / locked),
//   V4L2_CID_DO_WHITE_BALANCE (one-shot), V4L2_CID_WHITE_BALANCE_TEMPERATURE.

struct ValueRange {
  double minimum = 0;
  double maximum = 0;
  bool operator==(const ValueRange&) const = default;
};

// What the camera lets a caller set; modes are listed in the order of their enum.
struct ControlCapabilities {
  std::vector<ExposureMode> exposureModes{};
  std::vector<FocusMode> focusModes{};
  std::vector<WhiteBalanceMode> whiteBalanceModes{};
  std::optional<ValueRange> iso{};
  std::optional<ValueRange> exposureDuration{};  // seconds
  std::optional<ValueRange> bias{};              // EV
  std::optional<ValueRange> temperature{};       // kelvin
  bool lensPosition = false;
  bool operator==(const ControlCapabilities&) const = default;
};

// Control values; an absent value is one the camera does not have. A mode is
// present whenever the camera supports any mode of its kind: a camera without
// a mode control is in the one mode it has. Locked exposure reads as custom:
// the device does not tell them apart.
struct ControlValues {
  std::optional<ExposureMode> exposureMode{};
  std::optional<float> iso{};
  std::optional<double> exposureDuration{};  // seconds
  std::optional<float> bias{};               // EV
  std::optional<FocusMode> focusMode{};
  std::optional<float> lensPosition{};  // 0 nearest .. 1 farthest
  std::optional<WhiteBalanceMode> whiteBalanceMode{};
  std::optional<float> temperature{};  // kelvin
  bool operator==(const ControlValues&) const = default;
};

// A refused control change: the errno of the call and a message for the user.
struct ControlFailure {
  int error = 0;
  std::string message;
  // The camera was unplugged (ENODEV, ENXIO): nothing more will work on it.
  bool cameraGone() const;
};

class V4l2Controls {
 public:
  // Asks the open device `fd` which controls it has.
  static V4l2Controls query(int fd);

  const ControlCapabilities& capabilities() const;

  ControlValues read(int fd) const;

  // Writes what `wanted` holds, leaving absent values untouched. Modes go
  // first so that the manual controls they govern take the values that
  // follow; a chosen ISO also turns automatic ISO off. Locking keeps the
  // values the automatics last chose. Values are clamped into the control's
  // range and snapped to its step (menus: the nearest entry). Stops at the
  // first refusal; asking for a mode or value the camera does not have fails
  // with EINVAL before anything is written.
  std::optional<ControlFailure> write(int fd, const ControlValues& wanted) const;

  // One line per control the camera has, for a listing of cameras, such as
  // "exposure 1/10000 s .. 1/5 s" or "ISO 100 .. 3200 (gain)".
  std::vector<std::string> describe() const;

 private:
  struct State;
  explicit V4l2Controls(std::shared_ptr<const State> state);
  std::shared_ptr<const State> state_;
};

}  // namespace tempello::capture::v4l2
