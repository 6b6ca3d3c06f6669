#pragma once

#include "app/model/CaptureSettings.h"
#include "platform/capture/Camera.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace tempello::cli {

// Which camera a run uses:
//   auto        a real camera when there is one, else the simulated one;
//   v4l2        the first real (V4L2) camera; v4l2:DEVICE that device;
//   sim         the simulated camera over its dusk scene; sim:FILE the
//               simulated camera replaying a video file as its scene.
struct CameraChoice {
  enum class Kind { automatic, v4l2, simulated };
  Kind kind = Kind::automatic;
  std::optional<std::filesystem::path> sceneVideo;  // sim:FILE
  std::optional<std::string> device;                // v4l2:DEVICE
};

// The choice, or what is wrong with the text (to follow the flag's name).
std::variant<CameraChoice, std::string> parseCameraChoice(const std::string& text);
// The value of a --camera flag into `camera`; what is wrong with it, if anything.
std::optional<std::string> setCameraFlag(CameraChoice& camera, const std::string& value);

struct OpenedCamera {
  std::unique_ptr<capture::Camera> camera;
  // For the console when the choice was automatic: which camera it is and,
  // for the simulated one, why no real one.
  std::optional<std::string> note;
};
struct CameraFailure {
  std::string message;
  int exitStatus;  // 2 for an unusable scene file, 1 for a real camera that is missing or unusable
};

// The chosen camera; the simulated one delivers `simulatedFramesPerSecond`,
// a real one its formats' rates.
std::variant<OpenedCamera, CameraFailure> openCamera(const CameraChoice& choice, double simulatedFramesPerSecond);

// "wide", "ultraWide" or "tele", and back.
std::optional<ActiveBackCamera> lensFromName(const std::string& name);
std::string lensName(ActiveBackCamera lens);

}  // namespace tempello::cli
