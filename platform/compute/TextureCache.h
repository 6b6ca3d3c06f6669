#pragma once

#include "platform/compute/Texture.h"
#include "platform/imaging/PixelBuffer.h"

namespace tempello::compute {

// Wraps camera pixel buffers as textures without copying: the texture shares
// the buffer's memory and keeps the buffer alive.
class TextureCache {
 public:
  // None when the format is not bgra8Unorm, the plane is not 0 or the size is
  // larger than the buffer.
  TexturePtr textureFromPixelBuffer(std::shared_ptr<imaging::PixelBuffer> buffer, PixelFormat format, int width,
                                    int height, int plane) const;
};

}  // namespace tempello::compute
