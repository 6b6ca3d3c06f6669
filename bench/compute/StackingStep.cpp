#include "bench/compute/StackingStep.h"

#include "platform/base/Log.h"

#include <utility>

namespace tempello::compute::bench {

namespace {

constexpr int kThreadgroupSide = 16;
constexpr float kWeight = 20;

std::shared_ptr<ComputePipelineState> pipeline(Device& device, Library& library, const std::string& name) {
  std::string error;
  const auto function = library.makeFunction(name);
  if (!function) fatal("HVLib has no kernel " + name);
  auto state = device.makeComputePipelineState(*function, &error);
  if (state == nullptr) fatal(error);
  return state;
}

}  // namespace

std::string pathName(StackingPath path) {
  switch (path) {
    case StackingPath::mean32: return "mean32";
    case StackingPath::weighted16: return "weighted16";
    case StackingPath::max32: return "max32";
  }
  return {};
}

StackingStep::StackingStep(StackingPath path, int width, int height, bool freshOutputs)
    : path_(path), width_(width), height_(height), freshOutputs_(freshOutputs), device_(Device::systemDefault()),
      queue_(device_->makeCommandQueue()), cache_(device_->makeTextureCache()),
      camera_(imaging::PixelBuffer::create(width, height)),
      floatFormat_(path == StackingPath::weighted16 ? PixelFormat::rgba16Float : PixelFormat::rgba32Float) {
  std::string error;
  const auto library = device_->makeLibrary(bundledResource("HVLib", "so"), &error);
  if (library == nullptr) fatal("Library error: " + error);
  convert_ = pipeline(*device_, *library, path == StackingPath::weighted16 ? "convertToFloat16" : "convertToFloat32");
  const char* stackKernel = path == StackingPath::mean32       ? "makeFrameAveraging"
                            : path == StackingPath::weighted16 ? "makeFrameAveraging16"
                                                               : "makeMax";
  stack_ = pipeline(*device_, *library, stackKernel);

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
  frame_ = makeTexture(floatFormat_);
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

void StackingStep::run() {
  if (freshOutputs_) {
    frame_ = makeTexture(floatFormat_);
    spare_ = makeTexture(floatFormat_);
  }
  TexturePtr camera = cache_->textureFromPixelBuffer(camera_, PixelFormat::bgra8Unorm, width_, height_, 0);
  const GridSize groups{(width_ + kThreadgroupSide - 1) / kThreadgroupSide,
                        (height_ + kThreadgroupSide - 1) / kThreadgroupSide};
  auto commandBuffer = queue_->makeCommandBuffer();
  ComputeCommandEncoder& encoder = commandBuffer->makeComputeCommandEncoder();
  encoder.setComputePipelineState(convert_);
  encoder.setTexture(camera, 0);
  encoder.setTexture(frame_, 1);
  encoder.dispatchThreadgroups(groups, {kThreadgroupSide, kThreadgroupSide});
  encoder.setComputePipelineState(stack_);
  encoder.setTexture(stacked_, 0);
  encoder.setTexture(frame_, 1);
  encoder.setTexture(spare_, 2);
  encoder.setBytes(&n_, sizeof n_, 0);
  encoder.setBytes(&kWeight, sizeof kWeight, 1);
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
  const double floatPixel = static_cast<double>(bytesPerPixel(floatFormat_));
  // convert: camera in, frame out; stack: stack and frame in, stack out.
  return pixels * (4 + floatPixel + 3 * floatPixel);
}

}  // namespace tempello::compute::bench
