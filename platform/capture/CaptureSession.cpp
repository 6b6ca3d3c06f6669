#include "platform/capture/CaptureSession.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace tempello::capture {

namespace {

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

template <typename Change>
bool CaptureSession::change(Change&& change) {
  std::lock_guard delivery(deliveryMutex_);
  const bool changed = [&] {
    std::lock_guard lock(mutex_);
    const bool changed = change();
    if (output_ != nullptr) output_->connected_ = input_ != nullptr;
    return changed;
  }();
  if (changed) restartDelivery();
  return changed;
}

void CaptureSession::beginConfiguration() {
  change([this] {
    ++configurationDepth_;
    return false;  // nothing to apply before the commit
  });
}

void CaptureSession::commitConfiguration() {
  change([this] {
    configurationDepth_ = std::max(0, configurationDepth_ - 1);
    return true;
  });
}

bool CaptureSession::canAddInput(const CaptureDevice&) const {
  std::lock_guard lock(mutex_);
  return input_ == nullptr;
}

bool CaptureSession::addInput(CaptureDevice& device) {
  return change([&] {
    if (input_ != nullptr) return false;
    input_ = &device;
    return true;
  });
}

void CaptureSession::removeInput(const CaptureDevice& device) {
  change([&] {
    if (input_ != &device) return false;
    input_ = nullptr;
    return true;
  });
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
  return change([&] {
    if (output_ != nullptr) return false;
    output_ = &output;
    return true;
  });
}

void CaptureSession::removeOutput(const VideoDataOutput& output) {
  change([&] {
    if (output_ != &output) return false;
    output_->connected_ = false;
    output_ = nullptr;
    return true;
  });
}

void CaptureSession::startRunning() {
  change([this] { return !std::exchange(running_, true); });
}

void CaptureSession::stopRunning() {
  change([this] { return std::exchange(running_, false); });
}

void CaptureSession::setLostHandler(std::function<void(const std::string& why)> handler) {
  std::lock_guard lock(mutex_);
  lostHandler_ = std::move(handler);
}

void CaptureSession::reportLost(const std::string& why) {
  std::function<void(const std::string&)> handler;
  {
    std::lock_guard lock(mutex_);
    handler = lostHandler_;
  }
  if (handler) handler(why);
}

bool CaptureSession::isRunning() const {
  std::lock_guard lock(mutex_);
  return running_;
}

void CaptureSession::restartDelivery() {
  struct Plan {
    CaptureDevice* device;
    Dimensions size;
    bool portrait;
    dispatch::DispatchQueue* queue;
    VideoDataOutput::FrameHandler handler;
  };
  std::optional<Plan> plan;
  {
    std::lock_guard lock(mutex_);
    if (configurationDepth_ > 0 && running_) return;  // the commit applies it
    if (running_ && input_ != nullptr && output_ != nullptr) {
      VideoDataOutput::Delivery delivery = output_->delivery();
      const CaptureFormat format = input_->activeFormat();
      if (delivery.handler != nullptr && delivery.queue != nullptr) {
        plan = Plan{input_, deliveredSize(format.dimensions, delivery.size, delivery.portrait), delivery.portrait,
                    delivery.queue, std::move(delivery.handler)};
      }
    }
  }
  // Outside the state lock: stopping waits for the frame in flight, whose
  // handler may read the session.
  delivery_.reset();
  if (!plan) return;
  const double sessionSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - created_).count();
  delivery_ = plan->device->backend().openStream({.size = plan->size,
                                                  .portrait = plan->portrait,
                                                  .startSeconds = sessionSeconds,
                                                  .queue = plan->queue,
                                                  .handler = std::move(plan->handler),
                                                  .lost = [this](const std::string& why) { reportLost(why); }});
}

}  // namespace tempello::capture
