#include "cli/CameraChoice.h"

namespace tempello::cli {

std::variant<CameraChoice, std::string> parseCameraChoice(const std::string& text) {
  if (text == "sim") return CameraChoice{};
  const std::string prefix = "sim:";
  if (text.starts_with(prefix) && text.size() > prefix.size()) {
    return CameraChoice{std::filesystem::path(text.substr(prefix.size()))};
  }
  return "takes sim or sim:FILE (a video replayed as the scene), not '" + text + "'";
}

std::optional<std::string> setCameraFlag(CameraChoice& camera, const std::string& value) {
  auto parsed = parseCameraChoice(value);
  if (auto* error = std::get_if<std::string>(&parsed)) return "--camera " + *error;
  camera = std::get<CameraChoice>(parsed);
  return std::nullopt;
}

std::variant<std::unique_ptr<capture::SimulatedCamera>, std::string> openCamera(const CameraChoice& choice,
                                                                                double framesPerSecond) {
  capture::SimulatedCameraOptions options;
  options.framesPerSecond = framesPerSecond;
  options.sceneVideo = choice.sceneVideo;
  return capture::SimulatedCamera::create(options);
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
