#pragma once

// A simulated lens that writes down every change the device passes to it, in
// order, and can be made to lack modes: for checking which device calls the
// manual controls make, and when they make none.
#include "platform/capture/CaptureDevice.h"
#include "platform/capture/sim/SimulatedSensor.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tempello::testing {

class RecordingBackend final : public capture::CameraBackend {
 public:
  explicit RecordingBackend(capture::SimulatedSensor::Lens lens)
      : sensor_(std::move(lens), std::make_shared<capture::SceneFeed>()) {}

  // Modes the device claims not to have, by name ("exposure 3", "focus 0", "wb 2", "focus point").
  std::set<std::string> unsupported;
  // What reached the camera, in order: "lock", then for each change the
  // settings it changed ("exposureMode 3", "bias 1.000000", "iso", "gains",
  // several joined by " + ", or "no change"), "unlock"; "refused" is added
  // when the camera refused.
  std::vector<std::string> calls;
  // Reported instead of the lens's own: a lower highest gain than the lens
  // takes, gains outside the range.
  std::optional<float> claimedMaxGain;
  std::optional<capture::WhiteBalanceGains> reportedGains;

  capture::SimulatedSensor& sensor() { return sensor_; }

  const capture::DeviceCapabilities& capabilities() const override;
  capture::DeviceSettings settings() const override;
  capture::DeviceStatus apply(const capture::DeviceSettings& wanted) override;
  capture::DeviceStatus claim() override { return note("lock", sensor_.claim()); }
  void release() override { calls.push_back("unlock"); }
  std::unique_ptr<capture::FrameStream> openStream(capture::StreamRequest request) override {
    return sensor_.openStream(std::move(request));
  }

 private:
  capture::DeviceStatus note(std::string call, capture::DeviceStatus status) {
    calls.push_back(status.ok() ? call : call + " refused");
    return status;
  }

  capture::SimulatedSensor sensor_;
  mutable capture::DeviceCapabilities shown_;  // the sensor's, less what `unsupported` names
};

// A device over a RecordingBackend, with the backend's record at hand.
class RecordingDevice : public capture::CaptureDevice {
 public:
  explicit RecordingDevice(capture::SimulatedSensor::Lens lens)
      : RecordingDevice(new RecordingBackend(std::move(lens))) {}

  std::set<std::string>& unsupported;
  std::vector<std::string>& calls;
  std::optional<float>& claimedMaxGain;
  std::optional<capture::WhiteBalanceGains>& reportedGains;
  capture::SimulatedSensor& sensor() { return recorder_.sensor(); }

 private:
  explicit RecordingDevice(RecordingBackend* backend)
      : CaptureDevice(std::unique_ptr<RecordingBackend>(backend)), unsupported(backend->unsupported),
        calls(backend->calls), claimedMaxGain(backend->claimedMaxGain), reportedGains(backend->reportedGains),
        recorder_(*backend) {}

  RecordingBackend& recorder_;
};

}  // namespace tempello::testing
