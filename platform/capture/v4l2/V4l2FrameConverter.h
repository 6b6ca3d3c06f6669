#pragma once

#include "platform/capture/CaptureTypes.h"
#include "platform/imaging/PixelBuffer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace tempello::capture::v4l2 {

// Turns the frames a V4L2 camera delivers (MJPEG, packed and planar YUV,
// RGB, grey) into the BGRA pixel buffers the pipeline uses: a crop of the
// sensor's frame, scaled down, then turned by quarter turns so that a sensor
// mounted sideways delivers upright pictures.
//
// Errors are values, never exceptions: create() returns a message for an
// unsupported format or impossible sizes, convert() returns false and a
// message for a frame that is too short or does not decode, and leaves the
// output buffer untouched so that the caller can drop the frame.
//
// Camera YUV is taken as BT.601 limited range, except the full-range YUV that
// JPEG decodes to. Camera frames are opaque: the output's alpha is 255 and any
// alpha the device sends is ignored.

// How the camera lays out its frames, as VIDIOC_G_FMT reports them.
struct SourceFormat {
  std::uint32_t pixelFormat = 0;  // V4L2 fourcc (V4L2_PIX_FMT_...)
  int width = 0;
  int height = 0;
  // Bytes from one row of the first plane to the next; the chroma planes of
  // YUV420 / YVU420 take half of it, NV12 / NV21 the same. Not used for
  // MJPEG and JPEG.
  std::size_t bytesPerLine = 0;
};

// A rectangle of the source frame, in its pixels.
struct SourceRegion {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const SourceRegion&) const = default;
};

struct ConversionOptions {
  // The part of the frame to keep; the whole frame when empty. Where chroma is
  // subsampled its edges must fall on even pixels (x and width for 4:2:2,
  // all four for 4:2:0 and for MJPEG, whose subsampling is known only once
  // decoded).
  std::optional<SourceRegion> crop{};
  // The size the crop is scaled to (by area averaging when smaller, bilinear
  // otherwise), before turning; the crop's own size when empty. Larger than
  // the crop only where a portrait frame is cut from a landscape camera's.
  std::optional<Dimensions> scaledSize{};
  // Clockwise quarter turns applied after scaling, 0..3.
  int quarterTurns = 0;
};

// One converter per stream: it keeps its decoder, scaler and scratch memory
// from frame to frame. convert() may be called from any thread, but from one
// at a time.
class FrameConverter {
 public:
  // True for the fourccs convert() understands.
  static bool supports(std::uint32_t pixelFormat);

  // A converter, or a message saying why these frames cannot be converted.
  static std::variant<std::unique_ptr<FrameConverter>, std::string> create(const SourceFormat& source,
                                                                          const ConversionOptions& options = {});

  ~FrameConverter();
  FrameConverter(const FrameConverter&) = delete;
  FrameConverter& operator=(const FrameConverter&) = delete;

  // The size of the pictures convert() makes: the scaled size, turned.
  int outputWidth() const;
  int outputHeight() const;

  // Converts the `size` bytes of one frame into `out`, which must be
  // outputWidth() x outputHeight(). On failure returns false with the reason
  // in `error`, and `out` is as it was.
  bool convert(const std::uint8_t* data, std::size_t size, imaging::PixelBuffer& out, std::string& error);

 private:
  struct State;
  explicit FrameConverter(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace tempello::capture::v4l2
