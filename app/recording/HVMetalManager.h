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

// How many frames the running average remembers, by capture speed (0
// "Unlimited" is the exact mean of the window and never reads its entry).
constexpr std::array<float, 4> motionBlurWeights{1, 5, 20, 40};

// Whether a half-float (RGBA16F) stack holds a running average of this weight
// to within half an 8-bit level. Each step is rounded to the nearest half, so
// the stack stops moving once (frame - stack) / weight is below half a step
// of a half, 2^-12 just below 1.0: it can stay short of the frame by up to
// weight x 2^-12, a third of a level at weight 5 but 1.2 levels at 20 and 2.5
// at 40. Larger weights therefore stack in 32-bit floats (the mean with n
// capped at weight - 1), which moves 36 bytes a pixel a frame instead of 20.
constexpr bool halfHoldsWeight(float weight) { return weight * 0x1p-12f <= 0.5f / 255.0f; }

// The stack of the current long-exposure window, kept by the frame pipeline.
// A window keeps the format of its first frame: RGBA32F for the exact mean and
// the weights a half cannot hold, RGBA16F for the others, the camera's BGRA8
// for light trails (the maximum of 8-bit values is exact in 8 bits).
struct StackingState {
  // The latest camera frame converted to the stack's format, made only when
  // the library lacks the one-pass kernels (which read the camera's buffer
  // directly); empty otherwise. Never the camera's buffer itself: the camera
  // has few of them.
  compute::TexturePtr currentTexture;
  compute::TexturePtr stackTexture;  // the stack so far
  float slowIncrement = 0;           // frames already in the stack; 0: the next frame starts a stack
};

// Stacks camera frames into long exposures with the "HVLib" kernels: averaging
// (motion blur) or the per-pixel maximum (light trails). Runs on the camera's
// frame queue, one kernel pass after the other, each waited for. A frame takes
// one pass (stack* kernels, reading the camera's buffer as it is); with a
// library that lacks them, two (convert, then stack).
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

  // Makes the textures a window of this kind stacks into at this frame size
  // and touches all their memory, so that a window's first frames do not pay
  // for fresh pages (at 4032 x 3024 that costs more than the stacking).
  void prepareStacking(SlowShutterMode mode, int captureSpeed, int width, int height);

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
  bool dispatch(const std::shared_ptr<compute::ComputePipelineState>& pipeline,
                const std::vector<compute::TexturePtr>& inputs, const compute::TexturePtr& output,
                const std::vector<float>& parameters);
  compute::PixelFormat stackFormat(SlowShutterMode mode, int captureSpeed) const;
  compute::TexturePtr stackedInOnePass(const std::shared_ptr<compute::ComputePipelineState>& pipeline,
                                       const StackingState& state, const compute::TexturePtr& frame, float n,
                                       compute::PixelFormat format, int captureSpeed);
  compute::TexturePtr stackedInTwoPasses(StackingState& state, const compute::TexturePtr& frame, float n,
                                         compute::PixelFormat format, SlowShutterMode mode, int captureSpeed);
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
