#pragma once

#include "app/model/CaptureSettings.h"
#include "platform/capture/CaptureDevice.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tempello {

// Where the wheel goes when a control is selected: drawTicks(highestStep),
// then showStep(startStep).
struct WheelPlacement {
  int highestStep = 0;
  double startStep = 0;
  bool operator==(const WheelPlacement&) const = default;
};

// The texts of the live value labels.
struct Readouts {
  std::string iso, shutter, focus, whiteBalance;
};

// The one place that changes the camera's manual values (ISO, shutter speed,
// exposure bias, focus, white balance), used by the camera screen's wheel and
// taps and by the command line's flags. Every change is made between locking
// and unlocking the device.
//
// Error policy: nothing throws. A mode the device does not support, a device
// that cannot be locked or a value it refuses writes one console line and
// leaves the device as it was; the return values say whether anything changed.
// Every value is brought into the active format's range before it is asked
// for, since the device refuses out-of-range values instead of clamping them.
//
// Main thread, except readouts(), which may run on the frame queue.
class ManualControls {
 public:
  // `device` gives the device the controls act on now (the session's
  // videoDevice()); it may return null before start-up.
  explicit ManualControls(std::function<capture::CaptureDevice*()> device);

  // Selecting a control: the wheel's range and starting step on the device's
  // current values. Selecting ISO rebuilds the ISO wheel for the active format.
  // none, or no device: {0, 0}.
  WheelPlacement select(CameraSettingsSelected setting);

  // Applies wheel step `step` of `setting`. Returns the exposure-bias label's
  // new text ("1.0", "%.1f" of the bias actually set) when the bias was set:
  // by the bias wheel, and by ISO and shutter speed, which set it to 0. A step
  // outside the control's wheel (or before the ISO wheel was built by select)
  // changes nothing.
  std::optional<std::string> apply(CameraSettingsSelected setting, int step);

  // Tap to focus at `point`, already in picture coordinates 0..1 (x across, y
  // down, of the upright picture). False when the device cannot focus on a
  // point or the lock failed.
  bool focusAt(capture::PointOfInterest point);

  // Double tap: back to continuous automatic exposure (point of interest in the
  // centre, bias 0), focus and white balance, where the device supports them.
  // False when the lock failed or the device refused a change. The bias label
  // then reads biasLabel(0).
  bool returnToAutomatic();

  // The live labels from the device's current values: ISO "%.0f", shutter
  // "1/50", lens position "%.2f", white balance "5500K".
  static Readouts readouts(const capture::CaptureDevice& device);
  // The exposure-bias label: "%.1f".
  static std::string biasLabel(float bias);

  // The ISO wheel built by the last select(iso).
  const std::vector<float>& isoArray() const { return isoArray_; }

 private:
  std::optional<std::string> applyExposureBias(capture::CaptureDevice& device, int step);
  void applyFocus(capture::CaptureDevice& device, int step);
  std::optional<std::string> applyCustomExposure(capture::CaptureDevice& device, std::optional<double> duration,
                                                 std::optional<float> iso);
  void applyWhiteBalance(capture::CaptureDevice& device, int step);

  std::function<capture::CaptureDevice*()> device_;
  std::vector<float> isoArray_;
};

}  // namespace tempello
