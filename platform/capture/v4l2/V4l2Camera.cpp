#include "platform/capture/v4l2/V4l2Camera.h"

#include "platform/base/Log.h"
#include "platform/capture/WhiteBalanceModel.h"
#include "platform/capture/v4l2/V4l2Calls.h"
#include "platform/capture/v4l2/V4l2CameraStream.h"
#include "platform/capture/v4l2/V4l2FrameConverter.h"

#include <algorithm>
#include <cerrno>

#include <linux/videodev2.h>

namespace tempello::capture::v4l2 {

namespace {

// The device model's gains reach 4; the temperature control's do not exceed it.
constexpr float kMaxWhiteBalanceGain = 4;
// Camera values read back at most this often: the controls' readouts ask for
// them many times a second, each a few device calls.
constexpr auto kReadInterval = std::chrono::milliseconds(200);
// A camera without ISO control reports this one ISO.
constexpr float kNominalIso = 100;

// The clockwise quarter turns that bring the sensor's picture upright. The
// camera's rotation control gives the sensor's mounting counterclockwise,
// which the same counterclockwise turn undoes; a camera without it (a
// webcam) is upright.
int uprightQuarterTurns(const V4l2Node& node) {
  v4l2_ext_control control{};
  control.id = V4L2_CID_CAMERA_SENSOR_ROTATION;
  v4l2_ext_controls controls{};
  controls.which = V4L2_CTRL_WHICH_CUR_VAL;
  controls.count = 1;
  controls.controls = &control;
  if (node.ioctl(VIDIOC_G_EXT_CTRLS, &controls) != 0) return 0;
  const int counterclockwise = ((control.value % 360 + 360) % 360) / 90;
  return (4 - counterclockwise) % 4;
}

// The formats that stream in a pixel format the converter reads, with the
// ISO and exposure ranges of the controls.
std::vector<V4l2CaptureMode> usableModes(std::vector<V4l2CaptureMode> modes, const ControlCapabilities& controls) {
  std::erase_if(modes, [](const V4l2CaptureMode& mode) { return !FrameConverter::supports(mode.pixelFormat); });
  for (V4l2CaptureMode& mode : modes) {
    CaptureFormat& format = mode.format;
    const ValueRange iso = controls.iso.value_or(ValueRange{kNominalIso, kNominalIso});
    format.minISO = static_cast<float>(iso.minimum);
    format.maxISO = static_cast<float>(iso.maximum);
    const double frameTime = format.maxFrameRate > 0 ? 1.0 / format.maxFrameRate : 1.0 / 30;
    const ValueRange duration = controls.exposureDuration.value_or(ValueRange{frameTime, frameTime});
    format.minExposureDuration = duration.minimum;
    format.maxExposureDuration = duration.maximum;
  }
  return modes;
}

DeviceCapabilities capabilitiesOf(const std::vector<V4l2CaptureMode>& modes, const ControlCapabilities& controls) {
  DeviceCapabilities capabilities{.type = DeviceType::wideAngle,
                                  .exposureModes = controls.exposureModes,
                                  .focusModes = controls.focusModes,
                                  .whiteBalanceModes = controls.whiteBalanceModes,
                                  .maxWhiteBalanceGain = kMaxWhiteBalanceGain};
  for (const V4l2CaptureMode& mode : modes) capabilities.formats.push_back(mode.format);
  if (controls.bias) {
    capabilities.minExposureTargetBias = static_cast<float>(controls.bias->minimum);
    capabilities.maxExposureTargetBias = static_cast<float>(controls.bias->maximum);
  }
  // A locked focus or white balance without a value to lock at is no lock.
  if (!controls.lensPosition) std::erase(capabilities.focusModes, FocusMode::locked);
  if (!controls.temperature) std::erase(capabilities.whiteBalanceModes, WhiteBalanceMode::locked);
  return capabilities;
}

// The gains of a colour temperature, brought into 1..kMaxWhiteBalanceGain as
// the device model keeps them.
WhiteBalanceGains gainsOfTemperature(float kelvin) {
  WhiteBalanceGains gains = gainsForTemperatureAndTint({kelvin, 0});
  const float lowest = std::min({gains.red, gains.green, gains.blue});
  auto inRange = [lowest](float gain) { return std::clamp(gain / lowest, 1.0f, kMaxWhiteBalanceGain); };
  return {inRange(gains.red), inRange(gains.green), inRange(gains.blue)};
}

}  // namespace

V4l2Result<std::unique_ptr<V4l2Camera>> V4l2Camera::open(const V4l2DeviceInfo& info) {
  V4l2Result<V4l2Node> node = V4l2Node::open(info.path);
  if (!node.ok()) return node.error();
  V4l2Result<std::vector<V4l2PixelFormat>> formats = enumerateFormats(node.value(), info.multiplanar);
  if (!formats.ok()) return formats.error();
  V4l2Controls controls = V4l2Controls::query(node.value().fd());
  std::vector<V4l2CaptureMode> modes = usableModes(captureFormats(formats.value()), controls.capabilities());
  if (modes.empty()) {
    return V4l2Error{EINVAL, "The camera " + info.path + " streams no picture format Tempello can read"};
  }
  const int turns = uprightQuarterTurns(node.value());
  return std::unique_ptr<V4l2Camera>(
      new V4l2Camera(info, std::move(node).value(), std::move(modes), std::move(controls), turns));
}

V4l2Camera::V4l2Camera(V4l2DeviceInfo info, V4l2Node node, std::vector<V4l2CaptureMode> modes, V4l2Controls controls,
                       int uprightQuarterTurns)
    : info_(std::move(info)), node_(std::move(node)), modes_(std::move(modes)), controls_(std::move(controls)),
      uprightQuarterTurns_(uprightQuarterTurns), capabilities_(capabilitiesOf(modes_, controls_.capabilities())) {
  settings_.lensPosition = 1;  // a fixed-focus camera is focused far
  settings_.iso = capabilities_.formats.front().minISO;
  settings_.exposureDuration = capabilities_.formats.front().maxExposureDuration;
  settings_.whiteBalanceGains = gainsOfTemperature(5500);
  // The modes the camera is in when opened.
  const ControlValues values = controls_.read(node_.fd());
  settings_.exposureMode = values.exposureMode.value_or(settings_.exposureMode);
  settings_.focusMode = values.focusMode.value_or(settings_.focusMode);
  settings_.whiteBalanceMode = values.whiteBalanceMode.value_or(settings_.whiteBalanceMode);
  std::unique_lock lock(mutex_);
  refresh(lock);
}

void V4l2Camera::refresh(std::unique_lock<std::mutex>&) const {
  readAt_ = std::chrono::steady_clock::now();
  if (gone_) return;
  const ControlValues values = controls_.read(node_.fd());
  DeviceSettings& s = settings_;
  // The modes stay those last set: the camera reads a locked exposure back as
  // custom, and a one-shot focus or white balance as locked.
  if (values.iso) s.iso = *values.iso;
  if (values.exposureDuration) s.exposureDuration = *values.exposureDuration;
  if (values.bias) s.exposureTargetBias = *values.bias;
  if (values.lensPosition) s.lensPosition = *values.lensPosition;
  if (values.temperature) s.whiteBalanceGains = gainsOfTemperature(*values.temperature);
}

ControlValues V4l2Camera::controlsFor(const DeviceSettings& wanted, const DeviceSettings* now) const {
  const auto changed = [&](auto DeviceSettings::*field) { return now == nullptr || wanted.*field != now->*field; };
  const auto has = [](const auto& modes, auto mode) { return std::find(modes.begin(), modes.end(), mode) != modes.end(); };
  const ControlCapabilities& can = controls_.capabilities();
  ControlValues values;
  if (has(can.exposureModes, wanted.exposureMode) && changed(&DeviceSettings::exposureMode)) {
    values.exposureMode = wanted.exposureMode;
  }
  if (wanted.exposureMode == ExposureMode::custom) {
    if (can.iso && changed(&DeviceSettings::iso)) values.iso = wanted.iso;
    if (can.exposureDuration && changed(&DeviceSettings::exposureDuration)) {
      values.exposureDuration = wanted.exposureDuration;
    }
  }
  if (can.bias && changed(&DeviceSettings::exposureTargetBias)) values.bias = wanted.exposureTargetBias;
  if (has(can.focusModes, wanted.focusMode) && changed(&DeviceSettings::focusMode)) values.focusMode = wanted.focusMode;
  if (wanted.focusMode == FocusMode::locked && can.lensPosition && changed(&DeviceSettings::lensPosition)) {
    values.lensPosition = wanted.lensPosition;
  }
  if (has(can.whiteBalanceModes, wanted.whiteBalanceMode) && changed(&DeviceSettings::whiteBalanceMode)) {
    values.whiteBalanceMode = wanted.whiteBalanceMode;
  }
  if (wanted.whiteBalanceMode == WhiteBalanceMode::locked && can.temperature &&
      changed(&DeviceSettings::whiteBalanceGains)) {
    values.temperature = temperatureAndTintForGains(wanted.whiteBalanceGains).temperature;
  }
  return values;
}

DeviceSettings V4l2Camera::settings() const {
  std::unique_lock lock(mutex_);
  if (std::chrono::steady_clock::now() - readAt_ >= kReadInterval) refresh(lock);
  return settings_;
}

DeviceStatus V4l2Camera::apply(const DeviceSettings& wanted) {
  if (gone_) return DeviceStatus::failure(DeviceError::cannotLock, "the camera was unplugged");
  std::unique_lock lock(mutex_);
  const ControlValues change = controlsFor(wanted, &settings_);
  if (const std::optional<ControlFailure> failure = controls_.write(node_.fd(), change)) return refused(*failure);
  settings_ = wanted;
  refresh(lock);  // the values as the camera took them: clamped, snapped to its steps
  return DeviceStatus::success();
}

DeviceStatus V4l2Camera::refused(const ControlFailure& failure) {
  if (failure.cameraGone()) gone_ = true;
  return DeviceStatus::failure(failure.cameraGone() ? DeviceError::cannotLock : DeviceError::outOfRange,
                               failure.message);
}

DeviceStatus V4l2Camera::claim() {
  if (gone_) return DeviceStatus::failure(DeviceError::cannotLock, "the camera " + info_.path + " was unplugged");
  return DeviceStatus::success();
}

V4l2Status V4l2Camera::reopen() {
  V4l2Result<V4l2Node> node = V4l2Node::open(info_.path);
  if (!node.ok()) return node.error();
  std::unique_lock lock(mutex_);
  node_ = std::move(node).value();
  gone_ = false;
  // Plugged in again it starts afresh: the settings made before are set again.
  const ControlValues settings = controlsFor(settings_, nullptr);
  if (const std::optional<ControlFailure> failure = controls_.write(node_.fd(), settings)) {
    logLine("Camera: " + info_.path + " is back, but its settings could not be made again: " + failure->message);
  }
  refresh(lock);
  return v4l2Success();
}

std::unique_ptr<FrameStream> V4l2Camera::openStream(StreamRequest request) {
  if (gone_) {
    if (V4l2Status reopened = reopen(); !reopened.ok()) {
      if (request.lost) request.lost(reopened.error().message);
      return nullptr;
    }
  }
  const V4l2CaptureMode mode = modes_[settings().format];
  return std::make_unique<V4l2CameraStream>(
      V4l2CameraStream::Source{.node = node_, .multiplanar = info_.multiplanar, .mode = mode,
                               .uprightQuarterTurns = uprightQuarterTurns_, .gone = gone_},
      std::move(request));
}

}  // namespace tempello::capture::v4l2
