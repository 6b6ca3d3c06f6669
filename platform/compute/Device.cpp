/*
 * Gives access to the compute classes through one object. Queues made here share the device's one
 * WorkerPool, so a further queue adds no workers, while libraries, pipelines and textures are
 * simply forwarded to their own factories.
 */
#include "platform/compute/Device.h"

#include "platform/compute/WorkerPool.h"

namespace tempello::compute {

Device::Device()
    : workers_(std::make_shared<WorkerPool>(WorkerPool::coreCount())) {}

std::shared_ptr<Device> Device::systemDefault() {
  // Built once, even when several threads make the first call together, and shared by all callers.
  static const std::shared_ptr<Device> device(new Device());
  return device;
}

std::unique_ptr<CommandQueue> Device::makeCommandQueue() { return std::make_unique<CommandQueue>(workers_); }

std::unique_ptr<TextureCache> Device::makeTextureCache() { return std::make_unique<TextureCache>(); }

std::shared_ptr<Library> Device::makeLibrary(const std::filesystem::path& file, std::string* error) {
  return Library::load(file, error);
}

std::shared_ptr<ComputePipelineState> Device::makeComputePipelineState(const Function& function, std::string* error) {
  return ComputePipelineState::make(function, error);
}

TexturePtr Device::makeTexture(PixelFormat format, int width, int height) {
  return Texture::make(format, width, height);
}

int Device::workerCount() const { return workers_->threadCount(); }

}  // namespace tempello::compute
