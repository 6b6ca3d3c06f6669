/*
 * Turns what a V4L2 capture node says it can stream into the list of modes the program offers.
 * Enumeration is three nested index loops: pixel formats, then the sizes of each wanted format,
 * then the frame intervals of each size. A second pass, which makes no device calls, folds that
 * tree into one mode per size, and a lookup finds the mode for a chosen size. Nothing is kept
 * between calls; the caller holds the lists and passes them on.
 */
#include "platform/capture/v4l2/V4l2Formats.h"

#include "platform/base/PrintableText.h"
#include "platform/capture/v4l2/V4l2Node.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include <linux/videodev2.h>

namespace tempello::capture::v4l2 {

namespace {

// A driver that never ends a list must not keep us enumerating forever.
constexpr __u32 maxListLength = 256;
// Keeps both sides well within int, which the unsigned sizes from the driver are converted to. The
// product of two such sides can still reach 2^32, so pixel counts need 64 bits.
constexpr __u32 maxSide = 1 << 16;

constexpr Dimensions standardSizes[] = {{640, 480}, {1280, 720}, {1920, 1080}, {3840, 2160}};

// Whether a failed enumeration ioctl just means the list has ended (EINVAL) or
// the driver does not list this at all (ENOTTY).
bool listEnded(int code) { return code == EINVAL || code == ENOTTY; }

bool plausibleSize(__u32 width, __u32 height) {
  return width > 0 && height > 0 && width <= maxSide && height <= maxSide;
}

// Whether a is a shorter time between frames than b; an unknown one is the slowest.
bool faster(V4l2Fraction a, V4l2Fraction b) {
  if (!a.known()) return false;
  if (!b.known()) return true;
  // Cross-multiplied to compare exactly without dividing: 1/30 against 1/25 gives 25 < 30, so 1/30
  // is faster. Equal times such as 1/30 and 2/60 give 60 < 60, so neither is faster. The 64-bit
  // casts keep the products from overflowing.
  return std::uint64_t(a.numerator) * b.denominator < std::uint64_t(b.numerator) * a.denominator;
}

bool fitsStep(__u32 value, __u32 minimum, __u32 maximum, __u32 step) {
  // The minimum is tested first so that the unsigned subtraction cannot wrap. A step of 0 counts
  // as 1, which avoids dividing by zero. With minimum 128 and step 16, 1080 is refused because 952
  // % 16 is 8.
  return value >= minimum && value <= maximum && (value - minimum) % std::max<__u32>(step, 1) == 0;
}

std::vector<Dimensions> sizesInRange(const v4l2_frmsize_stepwise& range) {
  std::vector<Dimensions> sizes;
  auto offer = [&](__u32 width, __u32 height) {
    const Dimensions size{int(width), int(height)};
    if (plausibleSize(width, height) && fitsStep(width, range.min_width, range.max_width, range.step_width) &&
        fitsStep(height, range.min_height, range.max_height, range.step_height) &&
        std::find(sizes.begin(), sizes.end(), size) == sizes.end())
      sizes.push_back(size);
  };
  for (const Dimensions& size : standardSizes) offer(size.width, size.height);
  // The largest size passes the same checks, so it is dropped when it does not lie on a step from
  // the minimum, or when it is already listed as a standard size.
  offer(range.max_width, range.max_height);
  return sizes;
}

V4l2Result<std::vector<V4l2Fraction>> frameIntervals(const V4l2Node& node, __u32 fourcc, Dimensions size) {
  std::vector<V4l2Fraction> intervals;
  for (__u32 index = 0; index < maxListLength; ++index) {
    v4l2_frmivalenum entry{};
    entry.index = index;
    entry.pixel_format = fourcc;
    entry.width = size.width;
    entry.height = size.height;
    if (node.ioctl(VIDIOC_ENUM_FRAMEINTERVALS, &entry) == -1) {
      // Running off the end at index 0 gives an empty list, not an error: the size is still
      // offered, with its rate unknown.
      if (listEnded(errno)) break;
      return node.failure(errno, "list its frame rates");
    }
    if (entry.type == V4L2_FRMIVAL_TYPE_DISCRETE) {
      const V4l2Fraction interval{entry.discrete.numerator, entry.discrete.denominator};
      if (interval.known()) intervals.push_back(interval);
      continue;
    }
    // A range: its fastest end is the one worth offering.
    const V4l2Fraction fastest{entry.stepwise.min.numerator, entry.stepwise.min.denominator};
    if (fastest.known()) intervals.push_back(fastest);
    break;
  }
  return intervals;
}

V4l2Result<std::vector<Dimensions>> frameSizes(const V4l2Node& node, __u32 fourcc) {
  std::vector<Dimensions> sizes;
  for (__u32 index = 0; index < maxListLength; ++index) {
    v4l2_frmsizeenum entry{};
    entry.index = index;
    entry.pixel_format = fourcc;
    if (node.ioctl(VIDIOC_ENUM_FRAMESIZES, &entry) == -1) {
      if (listEnded(errno)) break;
      return node.failure(errno, "list its picture sizes");
    }
    if (entry.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
      if (plausibleSize(entry.discrete.width, entry.discrete.height))
        sizes.push_back({int(entry.discrete.width), int(entry.discrete.height)});
      continue;
    }
    // A range is described by a single entry, so there is no further index to ask for.
    return sizesInRange(entry.stepwise);
  }
  return sizes;
}

bool wanted(const v4l2_fmtdesc& description) {
  if (description.flags & V4L2_FMT_FLAG_EMULATED) return false;
  const bool jpeg = description.pixelformat == V4L2_PIX_FMT_MJPEG || description.pixelformat == V4L2_PIX_FMT_JPEG;
  return jpeg || !(description.flags & V4L2_FMT_FLAG_COMPRESSED);
}

}  // namespace

V4l2Result<std::vector<V4l2PixelFormat>> enumerateFormats(const V4l2Node& node, bool multiplanar) {
  std::vector<V4l2PixelFormat> formats;
  for (__u32 index = 0; index < maxListLength; ++index) {
    v4l2_fmtdesc description{};
    description.index = index;
    description.type = multiplanar ? V4L2_BUF_TYPE_VIDEO_CAPTURE_MPLANE : V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (node.ioctl(VIDIOC_ENUM_FMT, &description) == -1) {
      if (listEnded(errno)) break;
      return node.failure(errno, "list its pixel formats");
    }
    // The index still advances past a skipped format, as it counts the driver's entries and not
    // the ones kept.
    if (!wanted(description)) continue;

    const char* text = reinterpret_cast<const char*>(description.description);
    V4l2PixelFormat format{
        .fourcc = description.pixelformat,
        .description = printableName(std::string_view(text, strnlen(text, sizeof description.description))),
        .compressed = (description.flags & V4L2_FMT_FLAG_COMPRESSED) != 0,
    };
    auto sizes = frameSizes(node, description.pixelformat);
    // One failed size or interval query abandons the whole enumeration, so callers never get a
    // partial list.
    if (!sizes.ok()) return sizes.error();
    for (const Dimensions& size : sizes.value()) {
      auto intervals = frameIntervals(node, description.pixelformat, size);
      if (!intervals.ok()) return intervals.error();
      format.sizes.push_back({size.width, size.height, std::move(intervals).value()});
    }
    formats.push_back(std::move(format));
  }
  return formats;
}

std::vector<V4l2CaptureMode> captureFormats(const std::vector<V4l2PixelFormat>& formats) {
  struct Choice {
    V4l2CaptureMode mode;
    bool compressed = false;
  };
  // Strict ordering: with equal speed and equal compression neither is better, so the format the
  // device listed first keeps its place.
  auto better = [](const Choice& a, const Choice& b) {
    if (faster(a.mode.frameInterval, b.mode.frameInterval)) return true;
    if (faster(b.mode.frameInterval, a.mode.frameInterval)) return false;
    return !a.compressed && b.compressed;
  };

  std::map<std::pair<int, int>, Choice> bySize;
  for (const V4l2PixelFormat& format : formats) {
    for (const V4l2FrameSize& size : format.sizes) {
      // Starts unknown, which any known interval beats. With no known interval it stays so, and
      // the maximum frame rate becomes 0.
      V4l2Fraction fastest;
      for (const V4l2Fraction& interval : size.intervals)
        if (faster(interval, fastest)) fastest = interval;
      const Choice choice{
          {.format = {.dimensions = {size.width, size.height}, .maxFrameRate = fastest.framesPerSecond()},
           .pixelFormat = format.fourcc,
           .frameInterval = fastest},
          format.compressed};
      // An existing entry is left untouched here and is replaced below only by a better choice.
      const auto [place, added] = bySize.try_emplace({size.width, size.height}, choice);
      if (!added && better(choice, place->second)) place->second = choice;
    }
  }

  std::vector<V4l2CaptureMode> modes;
  for (const auto& [size, choice] : bySize) modes.push_back(choice.mode);
  // The map yields sizes by width, then height; the stable sort keeps that order among equal pixel
  // counts, so the narrower comes first.
  std::stable_sort(modes.begin(), modes.end(), [](const V4l2CaptureMode& a, const V4l2CaptureMode& b) {
    return std::int64_t(a.format.dimensions.width) * a.format.dimensions.height <
           std::int64_t(b.format.dimensions.width) * b.format.dimensions.height;
  });
  return modes;
}

std::optional<V4l2CaptureMode> captureModeFor(const std::vector<V4l2CaptureMode>& modes, const CaptureFormat& format) {
  for (const V4l2CaptureMode& mode : modes)
    if (mode.format.dimensions == format.dimensions) return mode;
  return std::nullopt;
}

std::string fourccText(std::uint32_t fourcc) {
  std::string text;
  const bool bigEndian = fourcc & (1u << 31);
  // The flag shares the top byte with the fourth character, which would otherwise read as
  // unprintable.
  fourcc &= ~(1u << 31);
  for (int shift = 0; shift < 32; shift += 8) {
    // The first character is in the lowest byte: 0x56595559 reads as "YUYV".
    const char c = char((fourcc >> shift) & 0xff);
    text += (c >= 0x20 && c < 0x7f) ? c : '?';
  }
  return bigEndian ? text + "-BE" : text;
}

}  // namespace tempello::capture::v4l2
