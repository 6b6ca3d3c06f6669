#pragma once

#include "platform/compute/CommandQueue.h"
#include "platform/compute/Library.h"
#include "platform/compute/Texture.h"
#include "platform/compute/TextureCache.h"

#include <memory>

namespace tempello::compute {

// The compute device: the machine's cores.
class Device {
 public:
  // The one device of this process.
  static std::shared_ptr<Device> systemDefault();

  std::unique_ptr<CommandQueue> makeCommandQueue();
  std::unique_ptr<TextureCache> makeTextureCache();
  std::shared_ptr<Library> makeLibrary(const std::filesystem::path& file, std::string* error);
  std::shared_ptr<ComputePipelineState> makeComputePipelineState(const Function& function, std::string* error);
  TexturePtr makeTexture(PixelFormat format, int width, int height);
  int workerCount() const;

 private:
  Device();
  std::shared_ptr<WorkerPool> workers_;
};

}  // namespace tempello::compute
