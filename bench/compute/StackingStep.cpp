#include "bench/compute/StackingStep.h"

#include "platform/base/Log.h"

#include <utility>

namespace tempello::compute::bench {

namespace {

constexpr int kThreadgroupSide = 16;
// The two-pass 16-bit path keeps weight 20, as it was measured before; the
// one-pass 16-bit path runs weight 5, the weight the stacking manager keeps
// in half floats (larger ones stack in 32 bits, as mean32_onepass). The
// kernels' speed does not depend on the weight.
constexpr float kTwoPassWeight = 20;
constexpr float kOnePassWeight = 5;

struct PathKernels {
  const char* name;
  const char* convert;  // none: the stack kernel reads the camera frame
  const char* stack;
  PixelFormat stackFormat;
  float weight;
};

const PathKernels& kernelsOf(StackingPath path) {
  static const PathKernels table[] = {
      {"mean32", "convertToFloat32", "makeFrameAveraging", PixelFormat::rgba32Float, 0},
      {"weighted16", "convertToFloat16", "makeFrameAveraging16", PixelFormat::rgba16Float, kTwoPassWeight},
      {"max32", "convertToFloat32", "makeMax", PixelFormat::rgba32Float, 0},
      {"mean32_onepass", nullptr, "stackFrameAveraging", PixelFormat::rgba32Float, 0},
      {"weighted16_onepass", nullptr, "stackFrameAveraging16", PixelFormat::rgba16Float, kOnePassWeight},
      {"max8_onepass", nullptr, "stackMax8", PixelFormat::bgra8Unorm, 0},
  };
  return table[static_cast<int>(path)];
}

std::shared_ptr<ComputePipelineState> pipeline(Device& device, Library& library, const std::string& name) {
  std::string error;
  const auto function = library.makeFunction(name);
  if (!function) fatal("HVLib has no kernel " + name);
  auto state = device.makeComputePipelineState(*function, &error);
  if (state == nullptr) fatal(error);
  return state;
}

}  // namespace

StackingStep::StackingStep(StackingPath path, int width, int height, bool freshOutputs)
    : path_(path), width_(width), height_(height), freshOutputs_(freshOutputs), device_(Device::systemDefault()),
      queue_(device_->makeCommandQueue()), cache_(device_->makeTextureCache()),
      camera_(imaging::PixelBuffer::create(width, height)),
      floatFormat_(kernelsOf(path).stackFormat), weight_(kernelsOf(path).weight) {
  std::string error;
  const auto library = device_->makeLibrary(bundledResource("HVLib", "so"), &error);
  if (library == nullptr) fatal("Library error: " + error);
  if (!onePass()) convert_ = pipeline(*device_, *library, kernelsOf(path).convert);
  stack_ = pipeline(*device_, *library, kernelsOf(path).stack);

  // A gradient with some texture, written once: the kernels' speed does not
  // depend on the picture.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* pixel = camera_->row(y) + 4 * x;
      pixel[0] = static_cast<std::uint8_t>(x);
      pixel[1] = static_cast<std::uint8_t>(y);
      pixel[2] = static_cast<std::uint8_t>(x ^ y);
      pixel[3] = 255;
    }
  if (!onePass()) frame_ = makeTexture(floatFormat_);
  stacked_ = makeTexture(floatFormat_);
  spare_ = makeTexture(floatFormat_);
  // Touch every page once, as a running stack has.
  for (int i = 0; i < 2; ++i) run();
}

TexturePtr StackingStep::makeTexture(PixelFormat format) const {
  TexturePtr texture = device_->makeTexture(format, width_, height_);
  if (texture == nullptr) fatal("out of memory for a " + std::to_string(width_) + "x" + std::to_string(height_) + " texture");
  return texture;
}

bool StackingStep::onePass() const { return kernelsOf(path_).convert == nullptr; }

void StackingStep::run() {
  if (freshOutputs_) {
    if (!onePass()) frame_ = makeTexture(floatFormat_);
    spare_ = makeTexture(floatFormat_);
  }
  TexturePtr camera = cache_->textureFromPixelBuffer(camera_, PixelFormat::bgra8Unorm, width_, height_, 0);
  const GridSize groups{(width_ + kThreadgroupSide - 1) / kThreadgroupSide,
                        (height_ + kThreadgroupSide - 1) / kThreadgroupSide};
  auto commandBuffer = queue_->makeCommandBuffer();
  ComputeCommandEncoder& encoder = commandBuffer->makeComputeCommandEncoder();
  if (!onePass()) {
    encoder.setComputePipelineState(convert_);
    encoder.setTexture(camera, 0);
    encoder.setTexture(frame_, 1);
    encoder.dispatchThreadgroups(groups, {kThreadgroupSide, kThreadgroupSide});
  }
  encoder.setComputePipelineState(stack_);
  encoder.setTexture(stacked_, 0);
  encoder.setTexture(onePass() ? camera : frame_, 1);
  encoder.setTexture(spare_, 2);
  encoder.setBytes(&n_, sizeof n_, 0);
  encoder.setBytes(&weight_, sizeof weight_, 1);
  encoder.dispatchThreadgroups(groups, {kThreadgroupSide, kThreadgroupSide});
  encoder.endEncoding();
  commandBuffer->commit();
  commandBuffer->waitUntilCompleted();
  if (commandBuffer->status() != CommandBufferStatus::completed) fatal(commandBuffer->errorMessage());
  std::swap(stacked_, spare_);
  n_ += 1;
}

double StackingStep::bytesMoved() const {
  const double pixels = static_cast<double>(width_) * height_;
  const double stackPixel = static_cast<double>(bytesPerPixel(floatFormat_));
  // One pass: camera and stack in, stack out. Two: convert (camera in, frame
  // out), then stack (stack and frame in, stack out).
  return onePass() ? pixels * (4 + 2 * stackPixel) : pixels * (4 + stackPixel + 3 * stackPixel);
}

double StackingStep::bytesRequired() const {
  const double pixels = static_cast<double>(width_) * height_;
  // Light trails are exact in the camera's bytes; averages need their format.
  const bool maximum = path_ == StackingPath::max32 || path_ == StackingPath::max8OnePass;
  const double stackPixel = maximum ? 4.0 : static_cast<double>(bytesPerPixel(floatFormat_));
  return pixels * (4 + 2 * stackPixel);
}

}  // namespace tempello::compute::bench
