#pragma once

#include "platform/compute/KernelAbi.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

// What a dispatch bound, as this library's kernels read it. A kernel whose
// textures are missing or of other formats writes nothing.
namespace tempello::kernels {

inline bool texturesAre(const TempelloComputeArguments& arguments, std::initializer_list<TempelloPixelFormat> formats) {
  if (arguments.textures == nullptr || arguments.textureCount < static_cast<std::int32_t>(formats.size())) return false;
  int index = 0;
  for (const TempelloPixelFormat format : formats) {
    if (arguments.textures[index++].pixelFormat != format) return false;
  }
  return true;
}

// The float in buffer `index`, or `absent` when no 4 bytes are bound there.
inline float floatArgument(const TempelloComputeArguments& arguments, int index, float absent) {
  if (index >= arguments.bufferCount || arguments.buffers[index] == nullptr ||
      arguments.bufferLengths[index] < sizeof(float))
    return absent;
  float value;
  std::memcpy(&value, arguments.buffers[index], sizeof value);
  return value;
}

// The first channel of pixel (x, y) of a texture of four Channel values a pixel.
template <typename Channel>
Channel* channelsAt(const TempelloTextureView& texture, int x, int y) {
  return reinterpret_cast<Channel*>(texture.data + static_cast<std::size_t>(y) * texture.bytesPerRow +
                                    static_cast<std::size_t>(x) * 4 * sizeof(Channel));
}

}  // namespace tempello::kernels
