#pragma once

#include "app/model/CaptureSettings.h"

#include <QRectF>
#include <QSizeF>

namespace tempello {

// The camera screen's layout before and after the user first changes the video
// format: at start a small screen puts the 4:3 preview at the very top, behind
// the top bar, while after a change the 4:3 preview always starts under it.
enum class LayoutStage { atLoad, afterFormatToggle };

// Where the camera screen's views go, in points, origin top-left, and the
// screen measures the bars are sized by.
struct CameraScreenGeometry {
  QRectF topBar;
  QRectF preview;
  QRectF menuBar;
  QRectF bottomBar;
  QRectF stackView;   // the overlay toggles
  QRectF delayView;   // the self-timer's countdown
  QRectF level;       // the tiltmeter's level, clear of the setup panel where the preview has room
  // The manual controls' scroll wheel: lowered it hides behind the menu bar,
  // raised it stands on the menu bar's top.
  QRectF wheelLowered;
  QRectF wheelRaised;
  // The setup panel at rest (its compact summary) and, under it, the readout of
  // the plan's capture and output times, both above the raised wheel.
  QRectF recapView;
  QRectF captureView;
  // The histogram, in the readout's place (the two take turns).
  QRectF histogramView;
  double shortSide = 0;      // screenShortSide of the screen
  bool smallScreen = false;  // isSmallScreen of the screen
};

// The layout of a screen (the window) of `screen` points whose safe area starts
// `safeTop` points down, for the video format and stage. The portrait preview
// spans the screen's width, unless that would leave the bottom bar shorter than
// its minimum height: then the preview gives way, keeping its aspect, and is
// centred horizontally, and the overlay toggles move up over its bottom.
CameraScreenGeometry cameraScreenGeometry(QSizeF screen, double safeTop, VideoFormaSelected format,
                                          LayoutStage stage);

}  // namespace tempello
