#pragma once

#include "platform/capture/CaptureTypes.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/imaging/PixelBuffer.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tempello::capture {

// What a camera can do, as it says once it is open.
struct DeviceCapabilities {
  DeviceType type = DeviceType::wideAngle;
  // Smallest to largest; the last is the full-resolution one. At least one.
  std::vector<CaptureFormat> formats;
  std::vector<ExposureMode> exposureModes;
  std::vector<FocusMode> focusModes;
  std::vector<WhiteBalanceMode> whiteBalanceModes;
  float minExposureTargetBias = 0;
  float maxExposureTargetBias = 0;
  bool exposurePointOfInterest = false;
  bool focusPointOfInterest = false;
  // Each white-balance gain lies in 1..maxWhiteBalanceGain.
  float maxWhiteBalanceGain = 1;
};

// How a camera is set. In the automatic modes the values are those the camera
// picked itself.
struct DeviceSettings {
  std::size_t format = 0;  // index into DeviceCapabilities::formats
  ExposureMode exposureMode = ExposureMode::continuousAutoExposure;
  float iso = 0;
  double exposureDuration = 0;  // seconds
  float exposureTargetBias = 0;
  PointOfInterest exposurePointOfInterest;
  FocusMode focusMode = FocusMode::continuousAutoFocus;
  float lensPosition = 0;  // 0 nearest .. 1 farthest
  PointOfInterest focusPointOfInterest;
  WhiteBalanceMode whiteBalanceMode = WhiteBalanceMode::continuousAutoWhiteBalance;
  WhiteBalanceGains whiteBalanceGains;
  bool operator==(const DeviceSettings&) const = default;
};

// What a running session wants from the camera's frames.
struct StreamRequest {
  Dimensions size;        // of each delivered frame, already turned for portrait
  bool portrait = false;  // frames taller than wide, the scene upright in them
  double startSeconds = 0;  // the session's clock when this stream starts
  dispatch::DispatchQueue* queue = nullptr;
  std::function<void(imaging::PixelBufferPtr frame)> handler;
  // Called once, on the stream's own thread, when the camera stops delivering
  // for good (unplugged, failed), with a message for the user.
  std::function<void(const std::string& why)> lost;
};

// Frames flowing from a camera to a session's handler, from creation until
// destruction; destruction waits for the frame in flight.
class FrameStream {
 public:
  virtual ~FrameStream() = default;
};

// One camera as a CaptureDevice drives it: the simulated sensor or a real
// device. A backend describes itself as data and takes whole settings; the
// checks (locking, supported modes, ranges) are CaptureDevice's, once for all
// backends. Error policy: values (DeviceStatus), never exceptions. Callable
// from any thread.
class CameraBackend {
 public:
  virtual ~CameraBackend() = default;

  // Fixed for the backend's life.
  virtual const DeviceCapabilities& capabilities() const = 0;
  // The settings in force now.
  virtual DeviceSettings settings() const = 0;
  // Takes `wanted`, already checked against the capabilities; the automatic
  // modes fill in the values they pick. Fails when the camera refuses.
  virtual DeviceStatus apply(const DeviceSettings& wanted) = 0;
  // Whether this program may change the camera now (another may hold it);
  // called when the device is locked for configuration, and release() when
  // that lock ends.
  virtual DeviceStatus claim() = 0;
  virtual void release() = 0;
  // Starts delivering frames as asked; none (and a message through
  // request.lost) when the camera cannot stream.
  virtual std::unique_ptr<FrameStream> openStream(StreamRequest request) = 0;
};

}  // namespace tempello::capture
