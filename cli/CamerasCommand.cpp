#include "cli/CamerasCommand.h"

#include "cli/Usage.h"
#include "platform/base/PrintableText.h"
#include "platform/capture/sim/SimulatedCamera.h"
#include "platform/capture/v4l2/V4l2CameraSet.h"
#include "platform/capture/v4l2/V4l2Discovery.h"

#include <cmath>
#include <iostream>
#include <sstream>
#include <variant>

namespace tempello::cli {

namespace {

using namespace capture;

const char* lensText(DeviceType type) {
  switch (type) {
    case DeviceType::wideAngle:
      return "wide";
    case DeviceType::ultraWide:
      return "ultraWide";
    case DeviceType::telephoto:
      return "tele";
  }
  return "wide";
}

std::string formatText(const CaptureFormat& format) {
  std::ostringstream text;
  text << format.dimensions.width << "x" << format.dimensions.height;
  if (format.maxFrameRate > 0) text << " at " << std::lround(format.maxFrameRate) << " fps";
  return text.str();
}

void listLens(std::ostream& out, const CaptureDevice& device, const std::vector<v4l2::V4l2CaptureMode>* modes) {
  out << "    lens " << lensText(device.deviceType()) << ", formats:";
  const auto& formats = device.formats();
  for (std::size_t i = 0; i < formats.size(); ++i) {
    out << (i == 0 ? " " : ", ") << formatText(formats[i]);
    if (modes != nullptr) out << " (" << v4l2::fourccText((*modes)[i].pixelFormat) << ")";
  }
  out << "\n";
}

void listRealCameras(std::ostream& out) {
  const v4l2::V4l2Discovery found = v4l2::discoverCaptureNodes();
  for (const v4l2::V4l2DeviceInfo& info : found.cameras) {
    auto opened = v4l2::V4l2CameraSet::open(info);
    if (!opened.ok()) {
      out << "  " << info.path << ": " << opened.error().message << "\n";
      continue;
    }
    const v4l2::V4l2CameraSet& camera = *opened.value();
    out << "  " << camera.name() << ", v4l2:" << info.path << " (" << info.driver << ")\n";
    listLens(out, *camera.devices().front(), &camera.camera().modes());
    const std::vector<std::string> controls = camera.camera().describeControls();
    out << "    controls:";
    if (controls.empty()) out << " none (the camera sets itself)";
    for (std::size_t i = 0; i < controls.size(); ++i) out << (i == 0 ? " " : "; ") << controls[i];
    out << "\n";
  }
  for (const v4l2::V4l2UnopenableNode& node : found.unopenable) out << "  " << node.error.message << "\n";
  if (found.cameras.empty() && found.unopenable.empty()) out << "  No V4L2 camera was found.\n";
}

}  // namespace

const char* const kCamerasUsage =
    "usage: tempello cameras\n"
    "\n"
    "Lists the cameras --camera can pick: each real (V4L2) camera with its device, driver,\n"
    "formats (the pixel format each streams in) and controls; the devices that are there\n"
    "but cannot be opened, and why; and the simulated camera's lenses and formats.\n"
    "Exit status: 0 listed (also when no real camera is found), 2 bad arguments.\n"
    "-h, --help prints this help.\n";

std::vector<std::string> camerasFlags() { return {"--help", "-h"}; }

int runCameras(const std::vector<std::string>& arguments) {
  if (!arguments.empty() && (arguments[0] == "--help" || arguments[0] == "-h")) {
    std::cout << kCamerasUsage;
    return 0;
  }
  if (!arguments.empty()) {
    const std::string message = arguments[0].starts_with("-") ? unknownOption(arguments[0], camerasFlags())
                                                                : "takes no arguments, not '" + printableName(arguments[0]) + "'";
    return usageError("tempello cameras", message);
  }
  std::cout << "Real cameras (--camera v4l2 or v4l2:DEVICE):\n";
  listRealCameras(std::cout);
  std::cout << "The simulated camera (--camera sim or sim:FILE), every control:\n";
  auto simulated = SimulatedCamera::create({});
  for (const CaptureDevice* lens : std::get<std::unique_ptr<SimulatedCamera>>(simulated)->devices()) {
    listLens(std::cout, *lens, nullptr);
  }
  return 0;
}

}  // namespace tempello::cli
