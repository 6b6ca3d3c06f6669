#pragma once

#include "platform/compute/Device.h"

#include <memory>
#include <string>

namespace tempello::compute::bench {

// The two-pass paths (convert the camera frame to floats, then stack) and the
// one-pass paths that stack the camera frame as it is.
enum class StackingPath { mean32, weighted16, max32, mean32OnePass, weighted16OnePass, max8OnePass };

// One step of frame stacking as the recording side runs it: wrap the camera
// buffer, convert and stack it (one pass or two), wait. Output textures are
// kept and swapped from step to step, as a stacking caller does; with
// freshOutputs every step allocates them anew instead (to show what that
// costs).
class StackingStep {
 public:
  StackingStep(StackingPath path, int width, int height, bool freshOutputs);
  void run();
  // Bytes read plus bytes written by the kernels of a step.
  double bytesMoved() const;
  // Bytes the job itself must move: the camera frame read once, the stack
  // read and written once, in the narrowest format that holds it.
  double bytesRequired() const;

 private:
  TexturePtr makeTexture(PixelFormat format) const;

  bool onePass() const;

  StackingPath path_;
  int width_;
  int height_;
  bool freshOutputs_;
  std::shared_ptr<Device> device_;
  std::unique_ptr<CommandQueue> queue_;
  std::unique_ptr<TextureCache> cache_;
  std::shared_ptr<ComputePipelineState> convert_;  // none on one-pass paths
  std::shared_ptr<ComputePipelineState> stack_;
  std::shared_ptr<imaging::PixelBuffer> camera_;
  PixelFormat floatFormat_;  // the stack's
  TexturePtr frame_;  // the converted frame of two-pass paths
  TexturePtr stacked_;
  TexturePtr spare_;
  float n_ = 0;
  float weight_;
};

}  // namespace tempello::compute::bench
