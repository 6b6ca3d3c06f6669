#include "tests/platform/compute/ComputeFixture.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace tempello::compute::testing {

std::string sizeName(const ::testing::TestParamInfo<Size>& info) {
  return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}

std::filesystem::path kernelLibrary(const std::string& name) {
  return std::filesystem::path(TEMPELLO_BIN_DIR) / (name + ".so");
}

StackingRuntime::StackingRuntime() : device_(Device::systemDefault()), queue_(device_->makeCommandQueue()) {
  std::string error;
  library_ = device_->makeLibrary(kernelLibrary("HVLib"), &error);
  if (library_ == nullptr) ADD_FAILURE() << "Library error: " << error;
}

CommandBufferStatus StackingRuntime::run(const std::string& kernel, const std::vector<TexturePtr>& textures,
                                         const std::vector<float>& buffers) {
  const auto function = library_ != nullptr ? library_->makeFunction(kernel) : std::nullopt;
  if (!function) {
    ADD_FAILURE() << "no kernel " << kernel;
    return CommandBufferStatus::error;
  }
  std::string error;
  auto pipeline = device_->makeComputePipelineState(*function, &error);
  EXPECT_NE(pipeline, nullptr) << error;
  return runPipeline(*queue_, std::move(pipeline), textures, buffers);
}

CommandBufferStatus runPipeline(CommandQueue& queue, std::shared_ptr<ComputePipelineState> pipeline,
                                const std::vector<TexturePtr>& textures, const std::vector<float>& buffers) {
  auto buffer = queue.makeCommandBuffer();
  ComputeCommandEncoder& encoder = buffer->makeComputeCommandEncoder();
  encoder.setComputePipelineState(std::move(pipeline));
  for (std::size_t i = 0; i < textures.size(); ++i) encoder.setTexture(textures[i], static_cast<int>(i));
  for (std::size_t i = 0; i < buffers.size(); ++i) encoder.setBytes(&buffers[i], sizeof(float), static_cast<int>(i));
  const Texture& output = *textures.back();
  encoder.dispatchThreadgroups({(output.width() + 15) / 16, (output.height() + 15) / 16}, {16, 16});
  encoder.endEncoding();
  buffer->commit();
  buffer->waitUntilCompleted();
  EXPECT_EQ(buffer->errorMessage(), "");
  return buffer->status();
}

TexturePtr randomBgra(Device& device, int width, int height, std::uint32_t seed) {
  TexturePtr texture = device.makeTexture(PixelFormat::bgra8Unorm, width, height);
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int y = 0; y < height; ++y)
    for (int i = 0; i < 4 * width; ++i) texture->row(y)[i] = static_cast<std::uint8_t>(byte(random));
  return texture;
}

namespace {

template <typename ValueAt>
TexturePtr floatTexture(Device& device, PixelFormat format, int width, int height, ValueAt valueAt) {
  TexturePtr texture = device.makeTexture(format, width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 4; ++c) setChannel(*texture, x, y, c, valueAt());
  return texture;
}

}  // namespace

TexturePtr filledTexture(Device& device, PixelFormat format, int width, int height, float value) {
  return floatTexture(device, format, width, height, [value] { return value; });
}

TexturePtr randomTexture(Device& device, PixelFormat format, int width, int height, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  return floatTexture(device, format, width, height, [&] { return unit(random); });
}

TexturePtr sentinelTexture(Device& device, PixelFormat format, int width, int height) {
  if (format != PixelFormat::bgra8Unorm)
    return filledTexture(device, format, width, height, std::numeric_limits<float>::quiet_NaN());
  TexturePtr texture = device.makeTexture(format, width, height);
  for (int y = 0; y < height; ++y) std::memset(texture->row(y), 0xAB, static_cast<std::size_t>(width) * 4);
  return texture;
}

float channel(const Texture& texture, int x, int y, int c) {
  const std::uint8_t* pixel = texture.row(y) + static_cast<std::size_t>(x) * bytesPerPixel(texture.pixelFormat());
  if (texture.pixelFormat() == PixelFormat::rgba16Float) {
    _Float16 half;
    std::memcpy(&half, pixel + c * sizeof half, sizeof half);
    return static_cast<float>(half);
  }
  float value;
  std::memcpy(&value, pixel + c * sizeof value, sizeof value);
  return value;
}

void setChannel(Texture& texture, int x, int y, int c, float value) {
  std::uint8_t* pixel = texture.row(y) + static_cast<std::size_t>(x) * bytesPerPixel(texture.pixelFormat());
  if (texture.pixelFormat() == PixelFormat::rgba16Float) {
    const auto half = static_cast<_Float16>(value);
    std::memcpy(pixel + c * sizeof half, &half, sizeof half);
  } else {
    std::memcpy(pixel + c * sizeof value, &value, sizeof value);
  }
}

float roundedToHalf(float value) { return static_cast<float>(static_cast<_Float16>(value)); }

}  // namespace tempello::compute::testing
