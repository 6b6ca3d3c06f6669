#include "app/recording/HVMetalManager.h"

#include "app/recording/TextureImage.h"
#include "platform/base/Log.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace tempello {

using compute::PixelFormat;
using compute::TexturePtr;

struct HVMetalManager::Pipelines {
  std::shared_ptr<compute::ComputePipelineState> float32;
  std::shared_ptr<compute::ComputePipelineState> float16;
  std::shared_ptr<compute::ComputePipelineState> average32;
  std::shared_ptr<compute::ComputePipelineState> average16;
  std::shared_ptr<compute::ComputePipelineState> maximum;
  // One pass a frame from the camera's buffer; none with a library without them.
  std::shared_ptr<compute::ComputePipelineState> stackAverage32;
  std::shared_ptr<compute::ComputePipelineState> stackAverage16;
  std::shared_ptr<compute::ComputePipelineState> stackMax8;

  // The one-pass kernel for a stack of this format, if there is one. Light
  // trails in a float stack (a library without stackMax8) take two passes.
  std::shared_ptr<compute::ComputePipelineState> onePass(PixelFormat stackFormat, SlowShutterMode mode) const {
    switch (stackFormat) {
      case PixelFormat::rgba32Float: return mode == SlowShutterMode::lightTrails ? nullptr : stackAverage32;
      case PixelFormat::rgba16Float: return stackAverage16;
      case PixelFormat::bgra8Unorm: return stackMax8;
    }
    return nullptr;
  }
};

namespace {

constexpr int kThreadgroupSide = 16;
constexpr std::size_t kTexturePoolLimit = 8;

// The weight a motion-blur frame enters the stack with: a running average of
// at most this many frames.
float weightOf(int captureSpeed) {
  return captureSpeed == 0 ? std::numeric_limits<float>::infinity()
                           : motionBlurWeights[static_cast<std::size_t>(captureSpeed)];
}

}  // namespace

HVMetalManager::HVMetalManager(std::filesystem::path kernelLibrary)
    : kernelLibrary_(std::move(kernelLibrary)), pipelines_(std::make_unique<Pipelines>()) {}

HVMetalManager::~HVMetalManager() = default;

void HVMetalManager::prepare() {
  metalDevice_ = compute::Device::systemDefault();
  if (metalDevice_ == nullptr) {
    logLine("Could not create device");
    return;
  }
  std::string error;
  const auto library = metalDevice_->makeLibrary(kernelLibrary_, &error);
  if (library == nullptr) {
    logLine("Library error: " + error);
    return;
  }
  const char* const names[] = {"convertToFloat32", "convertToFloat16", "makeFrameAveraging", "makeFrameAveraging16",
                               "makeMax"};
  std::vector<compute::Function> functions;
  for (const char* name : names) {
    auto function = library->makeFunction(name);
    if (!function) {
      logLine(std::string("Kernel missing from the library: ") + name);
      return;
    }
    functions.push_back(std::move(*function));
  }
  auto pipeline = [&](const compute::Function& function, const char* failure) {
    std::string reason;
    auto state = metalDevice_->makeComputePipelineState(function, &reason);
    if (state == nullptr) logLine(failure + reason);
    return state;
  };
  pipelines_->float32 = pipeline(functions[0], "Pipeline state error: ");
  pipelines_->float16 = pipeline(functions[1], "Pipeline state error: ");
  pipelines_->average32 = pipeline(functions[2], "Average pipeline state error: ");
  pipelines_->average16 = pipeline(functions[3], "Average pipeline state error: ");
  pipelines_->maximum = pipeline(functions[4], "Average pipeline state error: ");
  auto onePass = [&](const char* name) -> std::shared_ptr<compute::ComputePipelineState> {
    const auto function = library->makeFunction(name);
    return function ? pipeline(*function, "Pipeline state error: ") : nullptr;
  };
  pipelines_->stackAverage32 = onePass("stackFrameAveraging");
  pipelines_->stackAverage16 = onePass("stackFrameAveraging16");
  pipelines_->stackMax8 = onePass("stackMax8");
  if (!pipelines_->stackAverage32 || !pipelines_->stackAverage16 || !pipelines_->stackMax8)
    logLine("Stacking in two passes a frame: the library lacks the one-pass kernels");
  commandQueue_ = metalDevice_->makeCommandQueue();
  textureCache_ = metalDevice_->makeTextureCache();
  if (textureCache_ == nullptr) fatal("Unable to allocate texture cache.");
}

bool HVMetalManager::canStack(SlowShutterMode mode) const {
  if (commandQueue_ == nullptr || textureCache_ == nullptr) return false;
  const Pipelines& p = *pipelines_;
  if (mode == SlowShutterMode::lightTrails) return p.float32 && p.maximum;
  // Motion blur may use either float path, depending on the capture speed.
  return p.float32 && p.float16 && p.average32 && p.average16;
}

TexturePtr HVMetalManager::reusableTexture(PixelFormat format, int width, int height) {
  for (const TexturePtr& texture : texturePool_) {
    if (texture.use_count() == 1 && texture->pixelFormat() == format && texture->width() == width &&
        texture->height() == height) {
      return texture;
    }
  }
  TexturePtr texture = compute::Texture::make(format, width, height);
  if (texture == nullptr) return nullptr;
  // Textures of another size are dropped once unused; the pool stays small.
  std::erase_if(texturePool_, [&](const TexturePtr& kept) {
    return kept.use_count() == 1 && (kept->width() != width || kept->height() != height);
  });
  if (texturePool_.size() < kTexturePoolLimit) texturePool_.push_back(texture);
  return texture;
}

TexturePtr HVMetalManager::run(const std::shared_ptr<compute::ComputePipelineState>& pipeline,
                               const std::vector<TexturePtr>& inputs, PixelFormat outputFormat,
                               const std::vector<float>& parameters) {
  if (pipeline == nullptr || commandQueue_ == nullptr) return nullptr;
  for (const TexturePtr& input : inputs) {
    if (input == nullptr) return nullptr;
  }
  const TexturePtr& first = inputs.front();
  TexturePtr output = reusableTexture(outputFormat, first->width(), first->height());
  if (output == nullptr) return nullptr;
  return dispatch(pipeline, inputs, output, parameters) ? output : nullptr;
}

bool HVMetalManager::dispatch(const std::shared_ptr<compute::ComputePipelineState>& pipeline,
                              const std::vector<TexturePtr>& inputs, const TexturePtr& output,
                              const std::vector<float>& parameters) {
  auto commandBuffer = commandQueue_->makeCommandBuffer();
  compute::ComputeCommandEncoder& encoder = commandBuffer->makeComputeCommandEncoder();
  encoder.setComputePipelineState(pipeline);
  int index = 0;
  for (const TexturePtr& input : inputs) encoder.setTexture(input, index++);
  encoder.setTexture(output, index);
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    encoder.setBytes(&parameters[i], sizeof(float), static_cast<int>(i));
  }
  // Round up, so that sides which are not multiples of 16 are covered whole.
  const TexturePtr& first = inputs.front();
  const compute::GridSize groups{(first->width() + kThreadgroupSide - 1) / kThreadgroupSide,
                                 (first->height() + kThreadgroupSide - 1) / kThreadgroupSide};
  encoder.dispatchThreadgroups(groups, {kThreadgroupSide, kThreadgroupSide});
  encoder.endEncoding();
  commandBuffer->commit();
  commandBuffer->waitUntilCompleted();
  if (commandBuffer->status() != compute::CommandBufferStatus::completed) {
    logLine("Kernel pass failed: " + commandBuffer->errorMessage());
    return false;
  }
  return true;
}

TexturePtr HVMetalManager::makeFloat32Texture(const TexturePtr& frame) {
  return run(pipelines_->float32, {frame}, PixelFormat::rgba32Float, {});
}

TexturePtr HVMetalManager::makeFloat16Texture(const TexturePtr& frame) {
  return run(pipelines_->float16, {frame}, PixelFormat::rgba16Float, {});
}

TexturePtr HVMetalManager::average32(const TexturePtr& stack, const TexturePtr& frame, float n) {
  return run(pipelines_->average32, {stack, frame}, PixelFormat::rgba32Float, {n});
}

TexturePtr HVMetalManager::average16(const TexturePtr& stack, const TexturePtr& frame, float n, float weight) {
  return run(pipelines_->average16, {stack, frame}, PixelFormat::rgba16Float, {n, weight});
}

TexturePtr HVMetalManager::maximum(const TexturePtr& stack, const TexturePtr& frame) {
  return run(pipelines_->maximum, {stack, frame}, PixelFormat::rgba32Float, {});
}

imaging::Image HVMetalManager::imageFromTexture(const TexturePtr& texture) const {
  // Textures keep the camera's top-left origin: no flip is needed to show the
  // picture upright.
  return imageOverTexture(texture);
}

void HVMetalManager::prepareStacking(SlowShutterMode mode, int captureSpeed, int width, int height) {
  if (!canStack(mode)) return;
  captureSpeed = std::clamp(captureSpeed, 0, static_cast<int>(motionBlurWeights.size()) - 1);
  const PixelFormat format = stackFormat(mode, captureSpeed);
  // The stack, the next one being made, and the stacks the recorder and the
  // preview may still be reading.
  constexpr int kTexturesAWindowUses = 4;
  std::vector<TexturePtr> held;
  for (int i = 0; i < kTexturesAWindowUses; ++i) {
    TexturePtr texture = reusableTexture(format, width, height);
    if (texture == nullptr) return;
    const std::size_t rowBytes = compute::bytesPerPixel(format) * static_cast<std::size_t>(width);
    for (int y = 0; y < height; ++y) std::memset(texture->row(y), 0, rowBytes);
    held.push_back(std::move(texture));
  }
}

PixelFormat HVMetalManager::stackFormat(SlowShutterMode mode, int captureSpeed) const {
  if (mode == SlowShutterMode::lightTrails) {
    return pipelines_->stackMax8 != nullptr ? PixelFormat::bgra8Unorm : PixelFormat::rgba32Float;
  }
  const bool exact = captureSpeed == 0 || !halfHoldsWeight(motionBlurWeights[static_cast<std::size_t>(captureSpeed)]);
  return exact ? PixelFormat::rgba32Float : PixelFormat::rgba16Float;
}

// The camera's frame goes into the stack in one pass, read where the camera
// wrote it. For n = 0 the kernel does not read its stack, so the output
// stands in for it.
TexturePtr HVMetalManager::stackedInOnePass(const std::shared_ptr<compute::ComputePipelineState>& pipeline,
                                            const StackingState& state, const TexturePtr& frame, float n,
                                            PixelFormat format, int captureSpeed) {
  TexturePtr output = reusableTexture(format, frame->width(), frame->height());
  if (output == nullptr) return nullptr;
  const TexturePtr& stack = n > 0 ? state.stackTexture : output;
  const float weight = weightOf(captureSpeed);
  std::vector<float> parameters{n};
  // The 32-bit mean of n frames and one more is the running average that
  // remembers n + 1 frames: capping n gives the weighted average.
  if (format == PixelFormat::rgba32Float) parameters = {std::min(n, weight - 1)};
  if (format == PixelFormat::rgba16Float) parameters = {n, weight};
  return dispatch(pipeline, {stack, frame}, output, parameters) ? output : nullptr;
}

// Adds the current frame to the stack. A window keeps the float format of its
// first frame even if the capture speed changes inside it: the frame is
// converted to the stack's format, and the speed's weight is applied in it.
TexturePtr HVMetalManager::stackedWith(const StackingState& state, SlowShutterMode mode, int captureSpeed) {
  if (mode == SlowShutterMode::lightTrails) return maximum(state.stackTexture, state.currentTexture);
  const float weight = weightOf(captureSpeed);
  if (state.stackTexture->pixelFormat() == PixelFormat::rgba16Float) {
    return average16(state.stackTexture, state.currentTexture, state.slowIncrement, weight);
  }
  return average32(state.stackTexture, state.currentTexture, std::min(state.slowIncrement, weight - 1));
}

// Convert, then stack: for libraries without the one-pass kernels. The first
// frame's conversion is the stack.
TexturePtr HVMetalManager::stackedInTwoPasses(StackingState& state, const TexturePtr& frame, float n,
                                              PixelFormat format, SlowShutterMode mode, int captureSpeed) {
  TexturePtr converted = format == PixelFormat::rgba16Float ? makeFloat16Texture(frame) : makeFloat32Texture(frame);
  if (converted == nullptr) {
    logLine("Cannot make float texture");
    return nullptr;
  }
  state.currentTexture = std::move(converted);
  if (n == 0) return state.currentTexture;
  return stackedWith(state, mode, captureSpeed);
}

std::optional<imaging::Image> HVMetalManager::stackFrame(const imaging::PixelBufferPtr& buffer,
                                                         const imaging::Image& cameraImage, StackingState& state,
                                                         SlowShutterMode mode, int captureSpeed) {
  captureSpeed = std::clamp(captureSpeed, 0, static_cast<int>(motionBlurWeights.size()) - 1);
  if (!canStack(mode)) {
    if (!warnedPlainFrames_) logLine("Long exposures are not available: recording plain frames");
    warnedPlainFrames_ = true;
    return cameraImage;
  }
  const TexturePtr frame =
      textureCache_->textureFromPixelBuffer(buffer, PixelFormat::bgra8Unorm, buffer->width(), buffer->height(), 0);
  if (frame == nullptr) {
    logLine("Cannot make new texture");
    return std::nullopt;
  }
  // A frame of another size than the stack (the camera changed) starts anew.
  const bool continuing = state.slowIncrement != 0 && state.stackTexture != nullptr &&
                          state.stackTexture->width() == frame->width() &&
                          state.stackTexture->height() == frame->height();
  const float n = continuing ? state.slowIncrement : 0;
  if (!continuing) state.stackTexture = nullptr;  // back to the pool unless the recorder still shows it
  state.currentTexture = nullptr;

  const PixelFormat format = continuing ? state.stackTexture->pixelFormat() : stackFormat(mode, captureSpeed);
  const auto onePass = pipelines_->onePass(format, mode);
  TexturePtr stacked = onePass ? stackedInOnePass(onePass, state, frame, n, format, captureSpeed)
                               : stackedInTwoPasses(state, frame, n, format, mode, captureSpeed);
  if (stacked == nullptr) {
    logLine("Cannot stack the frame");
    return std::nullopt;
  }
  state.stackTexture = std::move(stacked);
  state.slowIncrement = n + 1;
  return continuing ? imageFromTexture(state.stackTexture) : cameraImage;
}

}  // namespace tempello
