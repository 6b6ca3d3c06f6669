#include "cli/CameraChoice.h"

#include "platform/capture/sim/SimulatedCamera.h"
#include "platform/capture/v4l2/V4l2CameraSet.h"
#include "platform/capture/v4l2/V4l2Discovery.h"

namespace tempello::cli {

std::variant<CameraChoice, std::string> parseCameraChoice(const std::string& text) {
  using Kind = CameraChoice::Kind;
  if (text == "auto") return CameraChoice{};
  if (text == "sim") return CameraChoice{.kind = Kind::simulated};
  if (text == "v4l2") return CameraChoice{.kind = Kind::v4l2};
  for (const auto& [prefix, kind] : {std::pair{std::string("sim:"), Kind::simulated}, {"v4l2:", Kind::v4l2}}) {
    if (!text.starts_with(prefix) || text.size() == prefix.size()) continue;
    const std::string rest = text.substr(prefix.size());
    if (kind == Kind::simulated) return CameraChoice{.kind = kind, .sceneVideo = std::filesystem::path(rest)};
    return CameraChoice{.kind = kind, .device = rest};
  }
  return "takes auto, v4l2, v4l2:DEVICE, sim or sim:FILE (a video replayed as the scene), not '" + text + "'";
}

std::optional<std::string> setCameraFlag(CameraChoice& camera, const std::string& value) {
  auto parsed = parseCameraChoice(value);
  if (auto* error = std::get_if<std::string>(&parsed)) return "--camera " + *error;
  camera = std::get<CameraChoice>(parsed);
  return std::nullopt;
}

namespace {

std::variant<OpenedCamera, CameraFailure> openSimulated(const CameraChoice& choice, double framesPerSecond,
                                                        std::optional<std::string> note) {
  auto created = capture::SimulatedCamera::create({.framesPerSecond = framesPerSecond, .sceneVideo = choice.sceneVideo});
  if (auto* error = std::get_if<std::string>(&created)) return CameraFailure{*error, 2};
  return OpenedCamera{std::move(std::get<0>(created)), std::move(note)};
}

// Whether the node is the device asked for, by its path or another name for it
// (/dev/v4l/by-id/...).
bool sameDevice(const std::string& node, const std::string& asked) {
  if (node == asked) return true;
  std::error_code error;
  return std::filesystem::equivalent(node, asked, error);
}

// Why the nodes that are there could not be used, or that there are none.
std::string whyNoRealCamera(const capture::v4l2::V4l2Discovery& found,
                            const std::vector<capture::v4l2::V4l2Error>& failures) {
  std::string why;
  for (const auto& node : found.unopenable) why += (why.empty() ? "" : "; ") + node.error.message;
  for (const auto& failure : failures) why += (why.empty() ? "" : "; ") + failure.message;
  return why.empty() ? "no V4L2 camera was found" : why;
}

}  // namespace

std::variant<OpenedCamera, CameraFailure> openCamera(const CameraChoice& choice, double simulatedFramesPerSecond) {
  using namespace capture::v4l2;
  if (choice.kind == CameraChoice::Kind::simulated) return openSimulated(choice, simulatedFramesPerSecond, std::nullopt);
  const V4l2Discovery found = discoverCaptureNodes();
  std::vector<V4l2Error> failures;
  for (const V4l2DeviceInfo& info : found.cameras) {
    if (choice.device && !sameDevice(info.path, *choice.device)) continue;
    V4l2Result<std::unique_ptr<V4l2CameraSet>> opened = V4l2CameraSet::open(info);
    if (!opened.ok()) {
      failures.push_back(opened.error());
      continue;
    }
    std::unique_ptr<capture::Camera> camera = std::move(opened).value();
    std::optional<std::string> note;
    if (choice.kind == CameraChoice::Kind::automatic) note = "Camera: " + camera->name();
    return OpenedCamera{std::move(camera), std::move(note)};
  }
  if (choice.device) {
    for (const V4l2UnopenableNode& node : found.unopenable) {
      if (sameDevice(node.path, *choice.device)) return CameraFailure{node.error.message, 1};
    }
    if (!failures.empty()) return CameraFailure{failures.front().message, 1};
    return CameraFailure{*choice.device + " is not a V4L2 camera", 1};
  }
  const std::string why = whyNoRealCamera(found, failures);
  if (choice.kind == CameraChoice::Kind::v4l2) return CameraFailure{why, 1};
  return openSimulated(choice, simulatedFramesPerSecond, "Camera: the simulated camera (" + why + ")");
}

namespace {
constexpr std::pair<ActiveBackCamera, const char*> kLensNames[] = {
    {ActiveBackCamera::wideAngle, "wide"}, {ActiveBackCamera::ultraWideAngle, "ultraWide"},
    {ActiveBackCamera::telefoto, "tele"}};
}  // namespace

std::optional<ActiveBackCamera> lensFromName(const std::string& name) {
  for (const auto& [lens, text] : kLensNames) {
    if (name == text) return lens;
  }
  return std::nullopt;
}

std::string lensName(ActiveBackCamera lens) {
  for (const auto& [known, text] : kLensNames) {
    if (known == lens) return text;
  }
  return "wide";
}

}  // namespace tempello::cli
