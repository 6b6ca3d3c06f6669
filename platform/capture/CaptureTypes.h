#pragma once

#include <optional>
#include <string>
#include <utility>

namespace tempello::capture {

// The back lenses, in the order the camera lists them.
enum class DeviceType { wideAngle, ultraWide, telephoto };

// Mode numbers as the controls use them.
enum class ExposureMode { locked = 0, autoExpose = 1, continuousAutoExposure = 2, custom = 3 };
enum class FocusMode { locked = 0, autoFocus = 1, continuousAutoFocus = 2 };
enum class WhiteBalanceMode { locked = 0, autoWhiteBalance = 1, continuousAutoWhiteBalance = 2 };

// Width and height in pixels; a sensor reports them landscape (width >= height).
struct Dimensions {
  int width = 0;
  int height = 0;
  bool operator==(const Dimensions&) const = default;
};

// One way the sensor can run.
struct CaptureFormat {
  Dimensions dimensions;
  float minISO = 0;
  float maxISO = 0;
  double minExposureDuration = 0;  // seconds
  double maxExposureDuration = 0;  // seconds
  double maxFrameRate = 0;         // frames per second
  bool operator==(const CaptureFormat&) const = default;
};

struct WhiteBalanceGains {
  float red = 1;
  float green = 1;
  float blue = 1;
  bool operator==(const WhiteBalanceGains&) const = default;
};

struct TemperatureAndTint {
  float temperature = 0;  // kelvin
  float tint = 0;         // negative towards green, positive towards magenta
};

// A point in the frame, each coordinate 0..1.
struct PointOfInterest {
  double x = 0.5;
  double y = 0.5;
  bool operator==(const PointOfInterest&) const = default;
};

enum class DeviceError { cannotLock, notLocked, unsupportedMode, outOfRange, unknownFormat };

// The outcome of a device call: success, or what refused it and why.
class [[nodiscard]] DeviceStatus {
 public:
  static DeviceStatus success() { return DeviceStatus(); }
  static DeviceStatus failure(DeviceError error, std::string message) {
    return DeviceStatus(std::pair(error, std::move(message)));
  }

  bool ok() const { return !failure_.has_value(); }
  // Only meaningful when not ok().
  DeviceError error() const { return failure_->first; }
  const std::string& message() const { return failure_->second; }

 private:
  DeviceStatus() = default;
  explicit DeviceStatus(std::pair<DeviceError, std::string> failure) : failure_(std::move(failure)) {}
  std::optional<std::pair<DeviceError, std::string>> failure_;
};

}  // namespace tempello::capture
