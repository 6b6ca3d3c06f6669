#pragma once

#include "platform/compute/WorkerPool.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/imaging/Image.h"
#include "platform/imaging/PixelBufferPool.h"
#include "platform/imaging/RenderContext.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

namespace tempello {

namespace media {
class MovieWriter;
}

// Renders the image into the buffer in bands spread over the workers, a few a
// worker, so that a core slowed by other work holds up little.
void renderInBands(const imaging::RenderContext& context, const imaging::Image& image, imaging::PixelBuffer& buffer,
                   compute::WorkerPool& workers);

// Takes one movie frame at a time from the recorder to the encoder, away from
// the recorder's thread: the image is rendered into a full-size buffer in
// bands on every core, then the writer converts and queues it, all on the
// hand-over's own thread. A frame whose writer refuses it is counted as lost.
class FrameHandOver {
 public:
  FrameHandOver();
  ~FrameHandOver();  // waits for the frame on its way

  // True while a frame is on its way; start() then must not be called.
  bool busy() const { return busy_; }
  void start(std::shared_ptr<media::MovieWriter> writer, std::int64_t index, imaging::Image image,
             imaging::RenderContext context);
  // Waits until the frame on its way, if any, is with the writer.
  void wait();
  // Frames lost on their way since the last call.
  std::int64_t takeLost() { return lost_.exchange(0); }
  // The longest a frame has taken from start() until the writer had it.
  std::chrono::steady_clock::duration longestHandOver() const { return longest_.load(); }

 private:
  void handOver(media::MovieWriter& writer, std::int64_t index, const imaging::Image& image,
                const imaging::RenderContext& context);

  compute::WorkerPool bands_;
  // The writer is done with a buffer once append() returns: one is enough.
  imaging::PixelBufferPool buffers_{1};
  std::atomic<bool> busy_ = false;
  std::atomic<std::int64_t> lost_ = 0;
  std::atomic<std::chrono::steady_clock::duration> longest_{};
  // Last: its pending work uses the members above.
  dispatch::DispatchQueue queue_;
};

}  // namespace tempello
