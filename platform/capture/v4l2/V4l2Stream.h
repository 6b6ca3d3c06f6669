#pragma once

#include "platform/capture/v4l2/V4l2Error.h"
#include "platform/capture/v4l2/V4l2Formats.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace tempello::capture::v4l2 {

class V4l2Node;

// A frame the device has filled, read in place in the device's buffer. The
// bytes stay valid until the frame is handed back with V4l2Stream::release().
struct V4l2Frame {
  const std::uint8_t* data = nullptr;
  std::size_t bytesUsed = 0;     // never more than the buffer holds
  std::size_t bytesPerLine = 0;  // 0 for compressed formats
  int width = 0;
  int height = 0;
  std::uint32_t pixelFormat = 0;
  std::uint32_t sequence = 0;              // the driver's frame count; gaps are dropped frames
  std::chrono::microseconds timestamp{0};  // when the driver took it (monotonic clock)
  bool errorFlag = false;                  // the driver says the bytes may be damaged
  // Which buffer holds it, and which of next()'s hand-outs this is, so that
  // a stale copy cannot hand back the buffer after it has been taken again.
  int buffer = -1;
  std::uint64_t handout = 0;
};

enum class V4l2Outcome {
  frame,
  timeout,  // no frame within the time given (or the wait was interrupted)
  lost,     // the stream cannot go on: the device is gone or failing
};

struct V4l2Next {
  V4l2Outcome outcome = V4l2Outcome::timeout;
  V4l2Frame frame{};  // when outcome is frame
  V4l2Error error{};  // when outcome is lost
};

// Streams frames from a capture node through memory-mapped buffers. Ending
// the stream (destruction) turns streaming off, unmaps the buffers and gives
// them back to the driver, and copes with a device that has gone. Errors are
// values (V4l2Error.h). One thread at a time; a moved-from stream may only be
// destroyed or assigned to.
class V4l2Stream {
 public:
  // Sets the format (a driver that gives another size or pixel format is an
  // error), the frame interval when the driver takes one (an unknown interval
  // is not set), maps `bufferCount` buffers (or as many as the driver gives)
  // and starts streaming. `node` must outlive the stream.
  static V4l2Result<V4l2Stream> start(const V4l2Node& node, bool multiplanar, std::uint32_t pixelFormat, int width,
                                      int height, V4l2Fraction frameInterval, int bufferCount = 4);

  ~V4l2Stream();
  V4l2Stream(V4l2Stream&&) noexcept;
  V4l2Stream& operator=(V4l2Stream&&) noexcept;

  // Waits up to `timeoutMilliseconds` for the next frame.
  V4l2Next next(int timeoutMilliseconds);
  // Hands a frame from next() back to the driver to be filled again; its
  // bytes are no longer to be read.
  V4l2Status release(const V4l2Frame& frame);

  int bufferCount() const;
  std::size_t bytesPerLine() const;

 private:
  struct State;
  explicit V4l2Stream(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace tempello::capture::v4l2
