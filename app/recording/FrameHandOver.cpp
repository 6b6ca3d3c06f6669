#include "app/recording/FrameHandOver.h"

#include "platform/base/Log.h"
#include "platform/media/MovieWriter.h"

#include <algorithm>
#include <thread>

namespace tempello {

namespace {

int coreCount() { return std::max(1, static_cast<int>(std::thread::hardware_concurrency())); }

}  // namespace

FrameHandOver::FrameHandOver()
    : bands_(coreCount()), queue_("io.github.tempello.movie-frames", dispatch::QoS::userInitiated) {}

FrameHandOver::~FrameHandOver() { queue_.drain(); }

void FrameHandOver::start(std::shared_ptr<media::MovieWriter> writer, std::int64_t index, imaging::Image image,
                          imaging::RenderContext context) {
  busy_ = true;
  queue_.async([this, writer = std::move(writer), index, image = std::move(image), context] {
    handOver(*writer, index, image, context);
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
  // A few bands a core, so that a core slowed by other work holds up little.
  context.render(image, *buffer, 4 * bands_.threadCount(),
                 [this](int count, const std::function<void(int)>& band) { bands_.forEach(count, band); });
  if (!writer.append(buffer, index)) ++lost_;
}

}  // namespace tempello
