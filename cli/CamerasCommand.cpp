#include "cli/CamerasCommand.h"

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

int runCameras(const std::vector<std::string>& arguments) {
  if (!arguments.empty()) {
    std::cerr << "tempello cameras: takes no arguments, not '" << arguments.front() << "'\n"
              << "usage: tempello cameras\n";
    return 2;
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
