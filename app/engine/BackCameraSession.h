#pragma once

#include "app/model/CaptureSettings.h"
#include "platform/capture/CaptureDevice.h"
#include "platform/capture/CaptureDeviceDiscovery.h"
#include "platform/capture/CaptureSession.h"
#include "platform/capture/VideoDataOutput.h"
#include "platform/dispatch/DispatchQueue.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tempello {

// The camera screen's capture session on the back of the device: the lenses it
// finds, the one in use, the video format and the queues the session work runs
// on. Session start-up, lens switches and format changes all run on the session
// queue, one after another, so two of them never reconfigure the session at the
// same time; frames arrive one at a time on the frame queue "videoQueue".
//
// Lens and format actions are called on the main thread.
class BackCameraSession {
 public:
  // `camera`: the devices the system offers; they must outlive this object.
  explicit BackCameraSession(std::vector<capture::CaptureDevice*> camera);
  ~BackCameraSession();  // stops the session and lets the frame in flight finish
  BackCameraSession(const BackCameraSession&) = delete;
  BackCameraSession& operator=(const BackCameraSession&) = delete;

  // Before start: where frames go, on the frame queue.
  void setFrameHandler(capture::VideoDataOutput::FrameHandler handler);
  // Before startSession(): told, on the camera's thread, when the camera stops
  // delivering for good, with why (CaptureSession::setLostHandler).
  void setLostHandler(std::function<void(const std::string& why)> handler) { lostHandler_ = std::move(handler); }
  // Frames no larger than this (landscape, like the formats); none: full size.
  void setDeliverySize(std::optional<capture::Dimensions> size) { videoOutput_.setDeliverySize(size); }

  // Queues the session's creation and start on the session queue. A device
  // without a usable back camera ends the program with a message.
  void startSession();
  // Stops and starts the running session again: a camera that was lost is
  // looked for afresh.
  void restartSession();

  // Moves to the next lens that the device has (wide angle, ultra wide,
  // telephoto, round again) and reconfigures the session for it. Returns the
  // lens now in use. Refused while a format change holds the session open:
  // the lens stays as it is.
  ActiveBackCamera didTapSwitchCamera();
  // Selects lens 0 (wide angle), 1 (ultra wide) or 2 (telephoto) when the
  // device has it.
  void switchToCamera(int index);

  // A format change comes in two halves around the preview's re-layout: the
  // first stops the session and opens its configuration, the second sets the
  // device's format and starts it again. Returns the new format.
  VideoFormaSelected beginFormatToggle();
  void finishFormatToggle();
  bool isFormatTogglePending() const { return formatTogglePending_; }

  const std::vector<ActiveBackCamera>& availableDeviceEnum() const { return availableDeviceEnum_; }
  ActiveBackCamera activeBackCamera() const { return activeBackCamera_; }
  bool is4k() const { return is4k_; }
  VideoFormaSelected videoFormatSelected() const { return videoFormatSelected_; }
  // The device every manual control acts on; none before start-up.
  capture::CaptureDevice* videoDevice() const { return videoDevice_; }
  // The session has been set up and started once; lens and format actions
  // before that are ignored.
  bool isReady() const { return ready_; }
  bool isRunning() const;

  // Waits until the session work queued so far has run.
  void waitUntilConfigured() { sessionQueue_.drain(); }

 private:
  void setupAndStartCaptureSession();
  void setupInputs();
  void configureVideoFormat();
  void setupOutputs();
  void connectPortrait();
  capture::CaptureDevice* deviceFor(ActiveBackCamera lens) const;

  capture::CaptureDeviceDiscovery discoverySession_;
  std::vector<capture::DeviceType> availableDevicesType_;
  std::vector<ActiveBackCamera> availableDeviceEnum_;
  ActiveBackCamera activeBackCamera_ = ActiveBackCamera::wideAngle;
  capture::CaptureDevice* backCamera_ = nullptr;
  capture::CaptureDevice* backCameraUltraWide_ = nullptr;
  capture::CaptureDevice* backCameraTeleFoto_ = nullptr;
  std::atomic<capture::CaptureDevice*> videoDevice_ = nullptr;
  std::atomic<bool> ready_ = false;
  std::atomic<bool> is4k_ = false;  // read on the session queue
  VideoFormaSelected videoFormatSelected_ = VideoFormaSelected::fullRes;
  std::atomic<bool> formatTogglePending_ = false;

  // Declared in this order so that the session stops before the queues go.
  dispatch::DispatchQueue videoQueue_{"videoQueue", dispatch::QoS::userInteractive};
  capture::VideoDataOutput videoOutput_;
  std::function<void(const std::string& why)> lostHandler_;
  std::unique_ptr<capture::CaptureSession> captureSession_;
  mutable dispatch::DispatchQueue sessionQueue_{"session queue", dispatch::QoS::userInitiated};
};

}  // namespace tempello
