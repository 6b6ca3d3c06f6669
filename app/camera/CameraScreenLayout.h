#pragma once

#include "app/model/CaptureSettings.h"

#include <QRectF>
#include <QSizeF>

namespace tempello {

// The camera screen's layout before and after the user first changes the video
// format: at start a small screen puts the 4:3 preview at the very top, behind
// the top bar, while after a change the 4:3 preview always starts under it.
enum class LayoutStage { atLoad, afterFormatToggle };

// Where the camera screen's views go, in points, origin top-left.
struct CameraScreenGeometry {
  QRectF topBar;
  QRectF preview;
  QRectF menuBar;
  QRectF bottomBar;
  QRectF stackView;   // the overlay toggles
  QRectF delayView;   // the self-timer's countdown
};

// The layout of a screen of `screen` points whose safe area starts `safeTop`
// points down, for the video format and stage.
CameraScreenGeometry cameraScreenGeometry(QSizeF screen, double safeTop, VideoFormaSelected format,
                                          LayoutStage stage);

}  // namespace tempello
