#pragma once

#include "app/model/CaptureSettings.h"
#include "platform/capture/sim/SimulatedCamera.h"

#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace tempello::cli {

// Which camera a run uses: "sim", the simulated camera over its dusk scene, or
// "sim:FILE", the simulated camera replaying a video file as its scene.
struct CameraChoice {
  std::optional<std::filesystem::path> sceneVideo;
};

// The choice, or what is wrong with the text (to follow the flag's name).
std::variant<CameraChoice, std::string> parseCameraChoice(const std::string& text);
// The value of a --camera flag into `camera`; what is wrong with it, if anything.
std::optional<std::string> setCameraFlag(CameraChoice& camera, const std::string& value);

// The chosen camera delivering `framesPerSecond`, or a message for the user
// when it cannot be had (an unreadable video file).
std::variant<std::unique_ptr<capture::SimulatedCamera>, std::string> openCamera(const CameraChoice& choice,
                                                                                double framesPerSecond);

// "wide", "ultraWide" or "tele", and back.
std::optional<ActiveBackCamera> lensFromName(const std::string& name);
std::string lensName(ActiveBackCamera lens);

}  // namespace tempello::cli
