#include "platform/capture/v4l2/V4l2Discovery.h"

#include "platform/base/PrintableText.h"
#include "platform/capture/v4l2/V4l2Calls.h"
#include "platform/capture/v4l2/V4l2Node.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include <linux/videodev2.h>

namespace tempello::capture::v4l2 {

namespace {

// Driver strings are fixed-size arrays that need not end in a zero.
template <std::size_t size>
std::string driverText(const __u8 (&field)[size]) {
  const char* text = reinterpret_cast<const char*>(field);
  return printableName(std::string_view(text, strnlen(text, size)));
}

// The number at the end of "/dev/video12", or none.
std::optional<unsigned long> nodeNumber(const std::string& path) {
  const auto digits = path.find_last_not_of("0123456789") + 1;
  if (digits == path.size() || path.size() - digits > 9) return std::nullopt;
  return std::stoul(path.substr(digits));
}

bool nodeOrder(const std::string& a, const std::string& b) {
  const auto numberA = nodeNumber(a), numberB = nodeNumber(b);
  if (numberA && numberB && *numberA != *numberB) return *numberA < *numberB;
  if (numberA.has_value() != numberB.has_value()) return numberA.has_value();
  return a < b;
}

// What the node is, or none when it is not a streaming video capture node.
std::optional<V4l2DeviceInfo> captureInfo(const V4l2Node& node) {
  v4l2_capability capability{};
  if (node.ioctl(VIDIOC_QUERYCAP, &capability) == -1) return std::nullopt;
  const __u32 caps =
      (capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? capability.device_caps : capability.capabilities;
  const bool single = caps & V4L2_CAP_VIDEO_CAPTURE;
  const bool multi = caps & V4L2_CAP_VIDEO_CAPTURE_MPLANE;
  if (!(single || multi) || !(caps & V4L2_CAP_STREAMING)) return std::nullopt;
  return V4l2DeviceInfo{
      .path = node.path(),
      .card = driverText(capability.card),
      .driver = driverText(capability.driver),
      .busInfo = driverText(capability.bus_info),
      .multiplanar = !single,
  };
}

}  // namespace

V4l2Discovery discoverCaptureNodes() {
  // Listed by node number, the order users know their cameras by, whatever
  // order the list came in.
  std::vector<std::string> paths = v4l2Calls().videoNodes();
  std::stable_sort(paths.begin(), paths.end(), nodeOrder);

  V4l2Discovery found;
  for (const std::string& path : paths) {
    auto node = V4l2Node::open(path);
    if (!node.ok()) {
      const int code = node.error().code;
      if (code != ENOENT && !isDeviceGone(code)) found.unopenable.push_back({path, node.error()});
      continue;
    }
    if (auto info = captureInfo(node.value())) found.cameras.push_back(std::move(*info));
  }
  return found;
}

}  // namespace tempello::capture::v4l2
