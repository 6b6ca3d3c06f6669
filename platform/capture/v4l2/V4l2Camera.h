#pragma once

#include "platform/capture/CameraBackend.h"
#include "platform/capture/v4l2/V4l2Controls.h"
#include "platform/capture/v4l2/V4l2Discovery.h"
#include "platform/capture/v4l2/V4l2Error.h"
#include "platform/capture/v4l2/V4l2Formats.h"
#include "platform/capture/v4l2/V4l2Node.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tempello::capture::v4l2 {

// A real camera: one V4L2 capture node as one lens (the wide angle). Its
// formats are the sizes it streams in a pixel format Tempello converts; its
// modes and ranges are those of the controls it has (V4l2Controls.h), so a
// webcam without focus control has no focus mode. The white-balance gains of
// the device model are the gains of the colour temperature the camera is set
// to. Neither point of interest is offered: V4L2 has no such control.
//
// Error policy: values. Once the camera is found unplugged it is gone: every
// change is refused until a new stream finds it plugged in again at its path
// (openStream() opens it afresh), and a stream that cannot reports it lost.
class V4l2Camera final : public CameraBackend {
 public:
  // Opens the camera; the error says why it cannot be used (busy, no
  // permission, no format that can be converted).
  static V4l2Result<std::unique_ptr<V4l2Camera>> open(const V4l2DeviceInfo& info);

  const V4l2DeviceInfo& info() const { return info_; }
  // The controls the camera has, one line each, for a listing.
  std::vector<std::string> describeControls() const { return controls_.describe(); }
  // The pixel format streamed for each of capabilities().formats.
  const std::vector<V4l2CaptureMode>& modes() const { return modes_; }
  bool isGone() const { return gone_; }

  const DeviceCapabilities& capabilities() const override { return capabilities_; }
  DeviceSettings settings() const override;
  DeviceStatus apply(const DeviceSettings& wanted) override;
  DeviceStatus claim() override;
  void release() override {}
  std::unique_ptr<FrameStream> openStream(StreamRequest request) override;

 private:
  V4l2Camera(V4l2DeviceInfo info, V4l2Node node, std::vector<V4l2CaptureMode> modes, V4l2Controls controls,
             int uprightQuarterTurns);
  // The settings with what the camera reports now; `lock` holds mutex_.
  void refresh(std::unique_lock<std::mutex>& lock) const;
  // The controls that take the camera from `now` to `wanted`: those that
  // differ and the camera has; with no `now`, all that `wanted` sets.
  ControlValues controlsFor(const DeviceSettings& wanted, const DeviceSettings* now) const;
  // Opens the camera again after it was gone; the error says why it cannot.
  V4l2Status reopen();
  // A failed control call: the camera may have gone.
  DeviceStatus refused(const ControlFailure& failure);

  const V4l2DeviceInfo info_;
  V4l2Node node_;  // replaced only while gone, with no stream running
  const std::vector<V4l2CaptureMode> modes_;
  const V4l2Controls controls_;
  const int uprightQuarterTurns_;  // clockwise turns that bring the sensor's picture upright
  const DeviceCapabilities capabilities_;
  std::atomic<bool> gone_ = false;
  mutable std::mutex mutex_;
  mutable DeviceSettings settings_;
  mutable std::chrono::steady_clock::time_point readAt_{};
};

}  // namespace tempello::capture::v4l2
