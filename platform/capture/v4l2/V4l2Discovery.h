#pragma once

#include "platform/capture/v4l2/V4l2Error.h"

#include <string>
#include <vector>

namespace tempello::capture::v4l2 {

// A video node that captures frames by streaming. Text fields come from the
// driver, made safe to print.
struct V4l2DeviceInfo {
  std::string path;          // "/dev/video0"
  std::string card;          // the device's name, "HD Webcam"
  std::string driver;        // "uvcvideo"
  std::string busInfo;       // "usb-0000:00:14.0-1"
  bool multiplanar = false;  // streams through the multi-planar API
};

// A node that is there but could not be opened, and why ("in use by another
// program", "permission denied"). Such a node may turn out not to be a camera
// (a webcam's metadata node): nothing can be asked of it without opening it.
struct V4l2UnopenableNode {
  std::string path;
  V4l2Error error;
};

struct V4l2Discovery {
  std::vector<V4l2DeviceInfo> cameras;         // by node number
  std::vector<V4l2UnopenableNode> unopenable;  // by node number
};

// Looks at every video node (v4l2Calls().videoNodes()) and keeps those that
// capture video by streaming; metadata and output nodes are left out. Nodes
// that vanish while being looked at, and nodes that are not V4L2 devices, are
// left out too. Never fails: whatever cannot be opened is in `unopenable`.
V4l2Discovery discoverCaptureNodes();

}  // namespace tempello::capture::v4l2
