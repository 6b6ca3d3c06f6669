#include "app/recording/FrameHandOver.h"

#include "platform/base/Log.h"
#include "platform/media/MovieWriter.h"

#include <functional>

namespace tempello {

void renderInBands(const imaging::RenderContext& context, const imaging::Image& image, imaging::PixelBuffer& buffer,
                   compute::WorkerPool& workers) {
  context.render(image, buffer, 4 * workers.threadCount(),
                 [&workers](int count, const std::function<void(int)>& band) { workers.forEach(count, band); });
}

FrameHandOver::FrameHandOver()
    : bands_(compute::WorkerPool::coreCount()), queue_("io.github.tempello.movie-frames", dispatch::QoS::userInitiated) {}

FrameHandOver::~FrameHandOver() { queue_.drain(); }

void FrameHandOver::start(std::shared_ptr<media::MovieWriter> writer, std::int64_t index, imaging::Image image,
                          imaging::RenderContext context) {
  busy_ = true;
  const auto started = std::chrono::steady_clock::now();
  queue_.async([this, writer = std::move(writer), index, image = std::move(image), context, started] {
    handOver(*writer, index, image, context);
    const auto took = std::chrono::steady_clock::now() - started;
    if (took > longest_.load()) longest_ = took;
    busy_ = false;
  });
}

void FrameHandOver::wait() { queue_.drain(); }

void FrameHandOver::handOver(media::MovieWriter& writer, std::int64_t index, const imaging::Image& image,
                             const imaging::RenderContext& context) {
  const imaging::Extent extent = image.extent();
  imaging::PixelBufferPtr buffer = buffers_.take(extent.width, extent.height);
  if (buffer == nullptr) buffer = imaging::PixelBuffer::create(extent.width, extent.height);
  if (buffer == nullptr) {
    logLine("Frame " + std::to_string(index) + " lost: no memory for its picture");
    ++lost_;
    return;
  }
  renderInBands(context, image, *buffer, bands_);
  if (!writer.append(buffer, index)) ++lost_;
}

}  // namespace tempello
