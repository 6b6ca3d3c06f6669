#pragma once

#include "platform/imaging/PixelBuffer.h"

#include <cstddef>
#include <vector>

namespace tempello::imaging {

// Buffers of one size used over and over, so that a stream of frames does not
// pay for a fresh allocation (and its page faults) every time. A buffer is
// handed out again only once nothing else refers to it: nothing is ever drawn
// over a frame that an image, a stack or a movie still reads. Used by one
// thread at a time.
class PixelBufferPool {
 public:
  explicit PixelBufferPool(std::size_t capacity) : capacity_(capacity) {}

  // A buffer of that size that nothing else refers to: a kept one, or a new
  // one kept while there is room. None when every kept buffer is in use and
  // there is no room, or when the memory cannot be had. Kept buffers of
  // another size are let go.
  PixelBufferPtr take(int width, int height);

  std::size_t size() const { return buffers_.size(); }

 private:
  std::size_t capacity_;
  std::vector<PixelBufferPtr> buffers_;
};

}  // namespace tempello::imaging
