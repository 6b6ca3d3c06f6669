#include "platform/capture/CaptureSession.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace tempello::capture {

namespace {

// The device's sensor seen as a scene, for the steady delivery of FrameSource.
// Its clock goes on from `startSeconds`, so a restarted delivery continues the
// scene instead of replaying it from the beginning.
class SensorReadout final : public Scene {
 public:
  SensorReadout(CaptureDevice& device, double startSeconds) : device_(device), startSeconds_(startSeconds) {}
  bool render(double seconds, imaging::PixelBuffer& frame) override {
    return device_.readFrame(startSeconds_ + seconds, frame);
  }

 private:
  CaptureDevice& device_;
  double startSeconds_;
};

Dimensions deliveredSize(Dimensions format, std::optional<Dimensions> wanted, bool portrait) {
  double scale = 1;
  if (wanted) {
    scale = std::min({1.0, static_cast<double>(wanted->width) / format.width,
                      static_cast<double>(wanted->height) / format.height});
  }
  const Dimensions size{std::max(1, static_cast<int>(std::lround(format.width * scale))),
                        std::max(1, static_cast<int>(std::lround(format.height * scale)))};
  return portrait ? Dimensions{size.height, size.width} : size;
}

}  // namespace

CaptureSession::~CaptureSession() { stopRunning(); }

void CaptureSession::beginConfiguration() {
  std::lock_guard lock(mutex_);
  ++configurationDepth_;
}

void CaptureSession::commitConfiguration() {
  std::lock_guard lock(mutex_);
  configurationDepth_ = std::max(0, configurationDepth_ - 1);
  applyLocked();
}

bool CaptureSession::canAddInput(const CaptureDevice&) const {
  std::lock_guard lock(mutex_);
  return input_ == nullptr;
}

bool CaptureSession::addInput(CaptureDevice& device) {
  std::lock_guard lock(mutex_);
  if (input_ != nullptr) return false;
  input_ = &device;
  applyLocked();
  return true;
}

void CaptureSession::removeInput(const CaptureDevice& device) {
  std::lock_guard lock(mutex_);
  if (input_ != &device) return;
  input_ = nullptr;
  applyLocked();
}

CaptureDevice* CaptureSession::input() const {
  std::lock_guard lock(mutex_);
  return input_;
}

bool CaptureSession::canAddOutput(const VideoDataOutput&) const {
  std::lock_guard lock(mutex_);
  return output_ == nullptr;
}

bool CaptureSession::addOutput(VideoDataOutput& output) {
  std::lock_guard lock(mutex_);
  if (output_ != nullptr) return false;
  output_ = &output;
  applyLocked();
  return true;
}

void CaptureSession::removeOutput(const VideoDataOutput& output) {
  std::lock_guard lock(mutex_);
  if (output_ != &output) return;
  output_->connected_ = false;
  output_ = nullptr;
  applyLocked();
}

void CaptureSession::startRunning() {
  std::lock_guard lock(mutex_);
  running_ = true;
  applyLocked();
}

void CaptureSession::stopRunning() {
  std::lock_guard lock(mutex_);
  running_ = false;
  delivery_.reset();
}

bool CaptureSession::isRunning() const {
  std::lock_guard lock(mutex_);
  return running_;
}

void CaptureSession::linkLocked() {
  if (output_ != nullptr) output_->connected_ = input_ != nullptr;
}

void CaptureSession::applyLocked() {
  linkLocked();
  if (configurationDepth_ > 0 || !running_) return;
  delivery_.reset();
  if (input_ == nullptr || output_ == nullptr || output_->handler_ == nullptr || output_->queue_ == nullptr) return;
  const CaptureFormat format = input_->activeFormat();
  const Dimensions size = deliveredSize(format.dimensions, output_->deliverySize_, output_->connection_.isPortrait());
  const double sessionSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - created_).count();
  delivery_ = std::make_unique<FrameSource>(std::make_unique<SensorReadout>(*input_, sessionSeconds), size.width,
                                            size.height, format.maxFrameRate);
  delivery_->start(*output_->queue_, output_->handler_);
}

}  // namespace tempello::capture
