#include "platform/imaging/PixelBufferPool.h"

namespace tempello::imaging {

PixelBufferPtr PixelBufferPool::take(int width, int height) {
  std::erase_if(buffers_, [&](const PixelBufferPtr& buffer) {
    return buffer->width() != width || buffer->height() != height;
  });
  for (const PixelBufferPtr& buffer : buffers_) {
    // Only this pool can hand out a kept buffer, so a count of one cannot rise
    // behind its back.
    if (buffer.use_count() == 1) return buffer;
  }
  if (buffers_.size() >= capacity_) return nullptr;
  PixelBufferPtr buffer = PixelBuffer::create(width, height);
  if (buffer) buffers_.push_back(buffer);
  return buffer;
}

}  // namespace tempello::imaging
