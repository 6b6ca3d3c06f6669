#pragma once

#include "platform/compute/Device.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tempello::compute::testing {

// The sizes every kernel is tried at: single pixels, sides that are not
// multiples of 16, whole threadgroups.
struct Size {
  int width;
  int height;
};
inline const std::vector<Size> kOddSizes = {{1, 1}, {17, 5}, {33, 31}, {16, 16}, {64, 3}};
// Large enough (over 16 MiB even in half floats) for the kernels to stream
// their output past the cache, with sides that are not multiples of 16.
inline constexpr Size kStreamedSize{2063, 1021};
std::string sizeName(const ::testing::TestParamInfo<Size>& info);

std::filesystem::path kernelLibrary(const std::string& name);

// Encodes one dispatch the way the stacking manager does: textures (inputs
// first, output last), float buffers, 16 x 16 threadgroups over the output's
// size rounded up; commits, waits and returns the final status.
CommandBufferStatus runPipeline(CommandQueue& queue, std::shared_ptr<ComputePipelineState> pipeline,
                                const std::vector<TexturePtr>& textures, const std::vector<float>& buffers = {});

// The device, a queue and HVLib.
class StackingRuntime {
 public:
  StackingRuntime();
  // runPipeline with the kernel of that name.
  CommandBufferStatus run(const std::string& kernel, const std::vector<TexturePtr>& textures,
                          const std::vector<float>& buffers = {});
  Device& device() { return *device_; }

 private:
  std::shared_ptr<Device> device_;
  std::unique_ptr<CommandQueue> queue_;
  std::shared_ptr<Library> library_;
};

// A camera-like BGRA8 texture of random bytes (the same for the same seed).
TexturePtr randomBgra(Device& device, int width, int height, std::uint32_t seed);
// Float textures with every channel `value` or random in 0..1.
TexturePtr filledTexture(Device& device, PixelFormat format, int width, int height, float value);
TexturePtr randomTexture(Device& device, PixelFormat format, int width, int height, std::uint32_t seed);
// A sentinel no kernel writes: NaN in float formats, 0xAB bytes in BGRA8.
TexturePtr sentinelTexture(Device& device, PixelFormat format, int width, int height);

// Channel c of pixel (x, y) of a float texture, as a float.
float channel(const Texture& texture, int x, int y, int c);
void setChannel(Texture& texture, int x, int y, int c, float value);
// A float rounded to the nearest half, the reference for 16-bit textures.
float roundedToHalf(float value);

}  // namespace tempello::compute::testing
