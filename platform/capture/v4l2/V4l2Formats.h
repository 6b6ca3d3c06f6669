#pragma once

#include "platform/capture/CaptureTypes.h"
#include "platform/capture/v4l2/V4l2Error.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tempello::capture::v4l2 {

class V4l2Node;

// A time between frames, numerator / denominator seconds (1/30: 30 frames a
// second). {0, 0} when the device does not say.
struct V4l2Fraction {
  std::uint32_t numerator = 0;
  std::uint32_t denominator = 0;
  bool known() const { return numerator != 0 && denominator != 0; }
  double framesPerSecond() const { return known() ? double(denominator) / numerator : 0; }
  bool operator==(const V4l2Fraction&) const = default;
};

struct V4l2FrameSize {
  int width = 0;
  int height = 0;
  std::vector<V4l2Fraction> intervals{};  // as the device lists them; may be empty
};

struct V4l2PixelFormat {
  std::uint32_t fourcc = 0;
  std::string description{};  // the driver's, made safe to print
  bool compressed = false;
  std::vector<V4l2FrameSize> sizes{};
};

// The pixel formats a capture node offers, in the device's order, each with its
// sizes and frame intervals. Left out: compressed formats other than MJPEG and
// JPEG, and formats the driver converts in software (emulated). Sizes given as
// a range become the standard sizes inside it (640x480, 1280x720, 1920x1080,
// 3840x2160) and its largest; intervals given as a range become the fastest.
// Errors are values (V4l2Error.h): the device failing or going away.
V4l2Result<std::vector<V4l2PixelFormat>> enumerateFormats(const V4l2Node& node, bool multiplanar);

// One entry of the device model's list of formats, with what to ask the device
// for to stream it.
struct V4l2CaptureMode {
  CaptureFormat format{};  // ISO and exposure duration ranges left at 0
  std::uint32_t pixelFormat = 0;
  V4l2Fraction frameInterval{};
};

// The device model's formats: one per size, smallest to largest by pixel
// count, each at the fastest rate any of its pixel formats reaches; on a tie
// the uncompressed pixel format is taken.
std::vector<V4l2CaptureMode> captureFormats(const std::vector<V4l2PixelFormat>& formats);

// The mode that streams `format` (matched by its dimensions), or none.
std::optional<V4l2CaptureMode> captureModeFor(const std::vector<V4l2CaptureMode>& modes, const CaptureFormat& format);

// A pixel format as its four characters: "MJPG", "YUYV"; bytes that are not
// printable become '?', and a big-endian variant ends in "-BE".
std::string fourccText(std::uint32_t fourcc);

}  // namespace tempello::capture::v4l2
