#pragma once

#include "platform/capture/CaptureTypes.h"

#include <QPointF>
#include <QSizeF>
#include <optional>

namespace tempello {

// The point of the camera's picture under a tap on the preview: `tap` in the
// preview's own coordinates, the preview `view` points large, showing a picture
// of `picture` pixels fitted and centred in it. Frames arrive upright, so the
// point is in the picture's own orientation: x across, y down, each 0..1.
// None for a tap on the letterbox beside the picture, or without a picture.
std::optional<capture::PointOfInterest> pointOfInterest(QPointF tap, QSizeF view, QSizeF picture);

}  // namespace tempello
