#pragma once

#include "platform/capture/CaptureDevice.h"

#include <QSize>

#include <filesystem>
#include <optional>
#include <vector>

namespace tempello {

struct CameraAppOptions {
  std::vector<capture::CaptureDevice*> camera;  // must outlive the run
  // Offscreen: write a picture of the camera screen once it shows the live
  // preview, then end.
  std::optional<std::filesystem::path> screenshot;
  // The window's size in points at start; the camera screen lays itself out for
  // whatever size the window has.
  QSize window{393, 852};
};

// Runs the application with the camera screen as its window; returns the exit
// status. Needs a QApplication.
int runCameraApp(const CameraAppOptions& options);

}  // namespace tempello
