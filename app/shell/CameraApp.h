#pragma once

#include "platform/capture/CaptureDevice.h"
#include "platform/motion/MotionSource.h"

#include <QSize>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tempello {

namespace shell {
class SingleInstance;
}

struct CameraAppOptions {
  std::vector<capture::CaptureDevice*> camera;  // must outlive the run
  motion::MotionSource* motion = nullptr;        // must outlive the run
  // Offscreen: write a picture of the camera screen once it shows the live
  // preview, then end.
  std::optional<std::filesystem::path> screenshot;
  // One of openableScreens(): what the camera screen opens at once (for a
  // picture of it); none: the camera screen as it starts.
  std::optional<std::string> open;
  // Names from viewfinderAids(), switched on at start.
  std::vector<std::string> aids;
  // The window's size in points at start; the camera screen lays itself out for
  // whatever size the window has. None: the size and place the window had when
  // it last closed, or the phone-shaped default fitted to the screen
  // (shell::WindowPlacement); a screenshot gets the default as it is.
  std::optional<QSize> window;
  // When set, its activated() brings the window to the front (a second start).
  shell::SingleInstance* activation = nullptr;
};

// What `open` can name: "timelapse" opens the setup panel; "iso", "ss", "ev",
// "mf" and "wb" raise that manual control's wheel; "gallery" presents the video
// grid and "player" the newest video in the player, as the thumbnail does;
// "settings" and "videoOptions" the settings and the video options;
// "permissions" starts on the permission page.
const std::vector<std::string>& openableScreens();

// The aids `aids` can name: "histogram", "peaking", "stripes", "level", "grid".
const std::vector<std::string>& viewfinderAids();

// Runs the application: its window opens on the camera screen when the camera
// and the video library may be used, otherwise on the permission page; returns
// the exit status. Needs a QApplication.
int runCameraApp(const CameraAppOptions& options);

}  // namespace tempello
