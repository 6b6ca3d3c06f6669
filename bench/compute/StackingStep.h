#pragma once

#include "platform/compute/Device.h"

#include <memory>
#include <string>

namespace tempello::compute::bench {

enum class StackingPath { mean32, weighted16, max32 };
std::string pathName(StackingPath path);

// One step of frame stacking as the recording side runs it: wrap the camera
// buffer, convert it, stack it, wait. Output textures are kept and swapped
// from step to step, as a stacking caller does; with freshOutputs every step
// allocates them anew instead (to show what that costs).
class StackingStep {
 public:
  StackingStep(StackingPath path, int width, int height, bool freshOutputs);
  void run();
  // Bytes read plus bytes written by the two kernels of a step.
  double bytesMoved() const;

 private:
  TexturePtr makeTexture(PixelFormat format) const;

  StackingPath path_;
  int width_;
  int height_;
  bool freshOutputs_;
  std::shared_ptr<Device> device_;
  std::unique_ptr<CommandQueue> queue_;
  std::unique_ptr<TextureCache> cache_;
  std::shared_ptr<ComputePipelineState> convert_;
  std::shared_ptr<ComputePipelineState> stack_;
  std::shared_ptr<imaging::PixelBuffer> camera_;
  PixelFormat floatFormat_;
  TexturePtr frame_;
  TexturePtr stacked_;
  TexturePtr spare_;
  float n_ = 0;
};

}  // namespace tempello::compute::bench
