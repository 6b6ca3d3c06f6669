#pragma once

#include "app/model/CaptureSettings.h"
#include "platform/compute/Device.h"
#include "platform/imaging/Image.h"
#include "platform/imaging/PixelBuffer.h"

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace tempello {

// How many frames the 16-bit running average remembers, by capture speed
// (0 "Unlimited" uses the exact 32-bit mean and never reads its entry).
constexpr std::array<float, 4> motionBlurWeights{1, 5, 20, 40};

// The stack of the current long-exposure window, kept by the frame pipeline.
struct StackingState {
  compute::TexturePtr currentTexture;  // the latest camera frame in float
  compute::TexturePtr stackTexture;    // the stack so far
  float slowIncrement = 0;             // frames already in the stack; 0: the next frame starts a stack
};

// Stacks camera frames into long exposures with the "HVLib" kernels: averaging
// (motion blur) or the per-pixel maximum (light trails). Runs on the camera's
// frame queue, one kernel pass after the other, each waited for.
class HVMetalManager {
 public:
  // `kernelLibrary`: the file of the "HVLib" kernels (beside the executable).
  explicit HVMetalManager(std::filesystem::path kernelLibrary = compute::bundledResource("HVLib", "so"));
  ~HVMetalManager();

  // Loads the kernels and makes the queue. Without them, long exposures
  // record plain frames (said once on the console).
  void prepare();
  bool canStack(SlowShutterMode mode) const;

  compute::TexturePtr makeFloat32Texture(const compute::TexturePtr& frame);
  compute::TexturePtr makeFloat16Texture(const compute::TexturePtr& frame);
  // The mean of the n frames of `stack` and `frame`.
  compute::TexturePtr average32(const compute::TexturePtr& stack, const compute::TexturePtr& frame, float n);
  // A running average of at most `weight` frames.
  compute::TexturePtr average16(const compute::TexturePtr& stack, const compute::TexturePtr& frame, float n,
                                float weight);
  compute::TexturePtr maximum(const compute::TexturePtr& stack, const compute::TexturePtr& frame);
  // The texture's picture, upright as the camera saw it.
  imaging::Image imageFromTexture(const compute::TexturePtr& texture) const;

  // One camera frame of an open window: adds it to the stack and returns the
  // image to record (the plain frame for a window's first frame, the stack
  // after that), or none when the frame had to be dropped.
  std::optional<imaging::Image> stackFrame(const imaging::PixelBufferPtr& buffer, const imaging::Image& cameraImage,
                                           StackingState& state, SlowShutterMode mode, int captureSpeed);

 private:
  struct Pipelines;
  compute::TexturePtr run(const std::shared_ptr<compute::ComputePipelineState>& pipeline,
                          const std::vector<compute::TexturePtr>& inputs, compute::PixelFormat outputFormat,
                          const std::vector<float>& parameters);
  compute::TexturePtr reusableTexture(compute::PixelFormat format, int width, int height);
  compute::TexturePtr stackedWith(const StackingState& state, SlowShutterMode mode, int captureSpeed);

  std::filesystem::path kernelLibrary_;
  std::shared_ptr<compute::Device> metalDevice_;
  std::unique_ptr<compute::CommandQueue> commandQueue_;
  std::unique_ptr<compute::TextureCache> textureCache_;
  std::unique_ptr<Pipelines> pipelines_;
  // Outputs come back here once nothing else refers to them, so a stacking
  // step reuses memory instead of faulting in a new full-size texture.
  std::vector<compute::TexturePtr> texturePool_;
  bool warnedPlainFrames_ = false;
};

}  // namespace tempello
