/*
 * Runs a thread that takes frames from a V4L2 stream, crops, scales and turns them upright, and
 * hands them to the session's delivery. The constructor starts the thread and the destructor stops
 * it through running_. A failure at the start or in the loop goes through lose(), which ends the
 * thread's work.
 */
#include "platform/capture/v4l2/V4l2CameraStream.h"

#include "platform/base/Log.h"
#include "platform/capture/FrameDelivery.h"
#include "platform/capture/v4l2/V4l2Node.h"
#include "platform/capture/v4l2/V4l2Stream.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <variant>

namespace tempello::capture::v4l2 {

namespace {

// Bounds how long the loop can wait for a frame before it looks at running_ again, and so how long
// the destructor waits on a silent camera.
constexpr int kWaitMilliseconds = 100;
// Conversion failures said on the console: the first, then one in this many.
constexpr int kFailuresPerLine = 100;

// The nearest even number, at least 2: 607.5 halves to 303.75, rounds to 304 and gives 608.
int even(double value) { return std::max(2, static_cast<int>(std::lround(value / 2)) * 2); }

}  // namespace

// A 1920x1080 camera asked for 1080x1920 without a turn has 1.78 and wants 0.5625, so the crop is
// 608 wide at x = 656. With one quarter turn the target becomes 1920x1080 and nothing is cut.
ConversionOptions framingFor(Dimensions camera, Dimensions delivered, int uprightQuarterTurns) {
  // The delivered size before the turn, in the camera's own orientation.
  const bool sideways = uprightQuarterTurns % 2 == 1;
  const Dimensions target = sideways ? Dimensions{delivered.height, delivered.width} : delivered;
  const double wanted = static_cast<double>(target.width) / target.height;
  const double has = static_cast<double>(camera.width) / camera.height;
  SourceRegion crop{0, 0, camera.width, camera.height};
  // Proportions within a pixel's rounding are the same: nothing is cut.
  if (std::abs(wanted - has) * std::min(camera.width, camera.height) > 2) {
    if (wanted < has) {
      crop.width = std::min(camera.width, even(camera.height * wanted));
      // Dividing by 4 before doubling keeps the offset even: 1310 spare pixels give 654, not 655.
      crop.x = (camera.width - crop.width) / 4 * 2;
    } else {
      crop.height = std::min(camera.height, even(camera.width / wanted));
      crop.y = (camera.height - crop.height) / 4 * 2;
    }
  }
  return {.crop = crop, .scaledSize = target, .quarterTurns = uprightQuarterTurns};
}

// thread_ is the last member, so run() finds the others already initialised.
V4l2CameraStream::V4l2CameraStream(Source source, StreamRequest request)
    : source_(std::move(source)), request_(std::move(request)), thread_([this] { run(); }) {}

// Must not run on the stream's own thread, for instance from within `lost`: a thread cannot join
// itself.
V4l2CameraStream::~V4l2CameraStream() {
  running_ = false;
  thread_.join();
}

void V4l2CameraStream::lose(const std::string& why) {
  // Set before `lost` is called, so a handler that asks the camera finds it gone.
  source_.gone = true;
  logLine("Camera: " + why);
  if (request_.lost) request_.lost(why);
}

void V4l2CameraStream::run() {
  const V4l2Node& node = source_.node;
  if (source_.gone) return lose("The camera " + node.path() + " was unplugged");
  const CaptureFormat& format = source_.mode.format;
  V4l2Result<V4l2Stream> started =
      V4l2Stream::start(node, source_.multiplanar, source_.mode.pixelFormat, format.dimensions.width,
                        format.dimensions.height, source_.mode.frameInterval);
  if (!started.ok()) return lose(started.error().message);
  V4l2Stream& stream = started.value();
  auto made = FrameConverter::create(
      {source_.mode.pixelFormat, format.dimensions.width, format.dimensions.height, stream.bytesPerLine()},
      framingFor(format.dimensions, request_.size, source_.uprightQuarterTurns));
  if (auto* error = std::get_if<std::string>(&made)) return lose("The camera's frames cannot be read: " + *error);
  FrameConverter& converter = *std::get<std::unique_ptr<FrameConverter>>(made);

  using Clock = std::chrono::steady_clock;
  FrameDelivery delivery(format.maxFrameRate > 0 ? format.maxFrameRate : 30, *request_.queue, request_.handler);
  auto lastFrame = Clock::now();
  int failures = 0;
  while (running_) {
    V4l2Next next = stream.next(kWaitMilliseconds);
    if (next.outcome == V4l2Outcome::lost) {
      delivery.finish();
      return lose(next.error.message);
    }
    if (next.outcome == V4l2Outcome::timeout) {
      // Silence is counted from the last frame taken from the driver, damaged ones included, so a
      // camera sending bad pictures does not count as silent.
      if (std::chrono::duration<double>(Clock::now() - lastFrame).count() < kSilenceSeconds) continue;
      delivery.finish();
      return lose("The camera " + node.path() + " stopped sending pictures");
    }
    lastFrame = Clock::now();
    const V4l2Frame& frame = next.frame;
    if (!frame.errorFlag && delivery.frameDue()) {
      imaging::PixelBufferPtr buffer = delivery.freeBuffer(converter.outputWidth(), converter.outputHeight());
      std::string error;
      if (buffer != nullptr && converter.convert(frame.data, frame.bytesUsed, *buffer, error)) {
        delivery.deliver(std::move(buffer));
      } else if (failures++ % kFailuresPerLine == 0) {
        // With 100 per line, failures 1, 101 and 201 are logged.
        logLine("Camera: a frame was dropped: " + (buffer == nullptr ? std::string("no memory for it") : error));
      }
    }
    // Skipped and failed frames go back too; a driver whose buffers are not returned runs out of
    // them and stops delivering.
    if (const V4l2Status released = stream.release(frame); !released.ok()) {
      delivery.finish();
      return lose(released.error().message);
    }
  }
}

}  // namespace tempello::capture::v4l2
