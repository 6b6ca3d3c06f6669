#include "app/engine/BackCameraSession.h"

#include "app/engine/FormatChoice.h"
#include "platform/base/Log.h"

#include <algorithm>
#include <iterator>

namespace tempello {

namespace {

using capture::DeviceType;

// Lens indexes follow the order of the cases: wide angle, ultra wide, telephoto.
constexpr const auto& kLensOrder = allCases<ActiveBackCamera>();

bool contains(const auto& list, const auto& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

BackCameraSession::BackCameraSession(std::vector<capture::CaptureDevice*> camera)
    : discoverySession_(camera, {DeviceType::wideAngle, DeviceType::ultraWide, DeviceType::telephoto}) {}

BackCameraSession::~BackCameraSession() {
  sessionQueue_.sync([this] {
    if (captureSession_) captureSession_->stopRunning();
  });
  videoQueue_.drain();
}

void BackCameraSession::setFrameHandler(capture::VideoDataOutput::FrameHandler handler) {
  videoOutput_.setSampleBufferHandler(std::move(handler), videoQueue_);
}

void BackCameraSession::startSession() {
  sessionQueue_.async([this] { setupAndStartCaptureSession(); });
}

void BackCameraSession::restartSession() {
  sessionQueue_.async([this] {
    if (!captureSession_) return;
    captureSession_->stopRunning();
    captureSession_->startRunning();
  });
}

bool BackCameraSession::isRunning() const {
  bool running = false;
  sessionQueue_.sync([&] { running = captureSession_ && captureSession_->isRunning(); });
  return running;
}

void BackCameraSession::setupAndStartCaptureSession() {
  captureSession_ = std::make_unique<capture::CaptureSession>();
  captureSession_->setLostHandler(lostHandler_);
  captureSession_->beginConfiguration();
  setupInputs();
  configureVideoFormat();
  setupOutputs();
  captureSession_->commitConfiguration();
  captureSession_->startRunning();
  ready_ = true;
}

void BackCameraSession::setupInputs() {
  for (const capture::CaptureDevice* device : discoverySession_.devices()) {
    availableDevicesType_.push_back(device->deviceType());
  }
  backCamera_ = discoverySession_.defaultDevice(DeviceType::wideAngle);
  if (backCamera_ == nullptr) fatal("no back camera");
  availableDeviceEnum_.push_back(ActiveBackCamera::wideAngle);

  // The other lenses are only tried here; the session keeps one input at a time.
  auto addLens = [this](DeviceType type, ActiveBackCamera lens, capture::CaptureDevice*& device) {
    if (!contains(availableDevicesType_, type)) return;
    device = discoverySession_.defaultDevice(type);
    if (device == nullptr) fatal("no back camera");
    if (!captureSession_->canAddInput(*device)) fatal("could not add back camera input to capture session");
    availableDeviceEnum_.push_back(lens);
  };
  addLens(DeviceType::ultraWide, ActiveBackCamera::ultraWideAngle, backCameraUltraWide_);
  addLens(DeviceType::telephoto, ActiveBackCamera::telefoto, backCameraTeleFoto_);

  videoDevice_ = backCamera_;
  // A refused main input leaves the session without frames, as on the device.
  captureSession_->addInput(*backCamera_);
}

void BackCameraSession::configureVideoFormat() {
  capture::CaptureDevice& device = *videoDevice_;
  const std::optional<capture::CaptureFormat> format = formatFor(device.formats(), is4k_);
  if (!format) return;
  if (!device.lockForConfiguration().ok()) {
    logLine("Could not lock the device");
    return;
  }
  const capture::DeviceStatus status = device.setActiveFormat(*format);
  if (!status.ok()) logLine("Could not set the device's format: " + status.message());
  device.unlockForConfiguration();
}

void BackCameraSession::setupOutputs() {
  if (!captureSession_->canAddOutput(videoOutput_) || !captureSession_->addOutput(videoOutput_)) {
    fatal("could not add video output");
  }
  connectPortrait();
}

void BackCameraSession::connectPortrait() {
  if (capture::VideoConnection* connection = videoOutput_.connection()) connection->setPortrait(true);
}

capture::CaptureDevice* BackCameraSession::deviceFor(ActiveBackCamera lens) const {
  switch (lens) {
    case ActiveBackCamera::wideAngle:
      return backCamera_;
    case ActiveBackCamera::ultraWideAngle:
      return backCameraUltraWide_;
    case ActiveBackCamera::telefoto:
      return backCameraTeleFoto_;
  }
  return nullptr;
}

ActiveBackCamera BackCameraSession::didTapSwitchCamera() {
  if (!ready_ || formatTogglePending_) return activeBackCamera_;
  // The next lens the device has. With two or three lenses this is at most one
  // skip; a device with only the wide angle stays on it.
  ActiveBackCamera lens = activeBackCamera_;
  do {
    lens = next(lens);
  } while (!contains(availableDeviceEnum_, lens));
  if (lens == activeBackCamera_) return lens;
  activeBackCamera_ = lens;
  switchToCamera(static_cast<int>(caseIndex(lens)));
  return lens;
}

void BackCameraSession::switchToCamera(int index) {
  if (index < 0 || index >= static_cast<int>(kLensOrder.size())) return;
  capture::CaptureDevice* device = deviceFor(kLensOrder[static_cast<std::size_t>(index)]);
  if (device == nullptr || formatTogglePending_) return;
  activeBackCamera_ = kLensOrder[static_cast<std::size_t>(index)];
  sessionQueue_.async([this, device] {
    captureSession_->stopRunning();
    captureSession_->beginConfiguration();
    captureSession_->removeInput(*videoDevice_);
    captureSession_->removeOutput(videoOutput_);
    videoDevice_ = device;
    captureSession_->addInput(*device);
    configureVideoFormat();
    captureSession_->addOutput(videoOutput_);
    connectPortrait();
    captureSession_->commitConfiguration();
    captureSession_->startRunning();
  });
}

VideoFormaSelected BackCameraSession::beginFormatToggle() {
  if (!ready_ || formatTogglePending_) return videoFormatSelected_;
  formatTogglePending_ = true;
  is4k_ = !is4k_;
  videoFormatSelected_ = is4k_ ? VideoFormaSelected::cine4k : VideoFormaSelected::fullRes;
  sessionQueue_.async([this] {
    captureSession_->stopRunning();
    captureSession_->beginConfiguration();
  });
  return videoFormatSelected_;
}

void BackCameraSession::finishFormatToggle() {
  if (!formatTogglePending_) return;
  sessionQueue_.async([this] {
    configureVideoFormat();
    captureSession_->commitConfiguration();
    captureSession_->startRunning();
  });
  formatTogglePending_ = false;
}

}  // namespace tempello
