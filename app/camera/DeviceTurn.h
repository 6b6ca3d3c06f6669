#pragma once

#include "platform/base/DeviceOrientation.h"

#include <QPointF>
#include <QRectF>
#include <QTransform>
#include <QVariantAnimation>
#include <optional>

class QGraphicsItem;

namespace tempello {

// How an item follows the device's rotation while the screen stays portrait:
// a turn about its own centre, then a move of that centre.
struct TurnedPlacement {
  qreal degrees = 0;
  QPointF move;
  friend bool operator==(const TurnedPlacement&, const TurnedPlacement&) = default;
};

// The turn of the screen's icons: a quarter turn one way or the other in
// landscape, none otherwise. None for upside down and unknown orientations,
// which leave everything as it is.
std::optional<qreal> iconDegrees(DeviceOrientation orientation);

// A panel stood upright along a side of `container` (both rectangles in one
// coordinate system, the panel's untransformed), `inset` points from it and
// centred vertically: the setup panel along the left side in landscape left and
// the right side in landscape right; `mirrored` (the readout) the other way
// round. Portrait, face up and face down: no turn. None: leave it.
std::optional<TurnedPlacement> panelPlacement(DeviceOrientation orientation, const QRectF& panel,
                                              const QRectF& container, qreal inset, bool mirrored);

// The histogram stood upright along the preview's right side in landscape
// left, its left side in landscape right, 20 points in, centred vertically.
std::optional<TurnedPlacement> histogramPlacement(DeviceOrientation orientation, const QRectF& histogram,
                                                  const QRectF& preview);

// The item transform that makes `placement` for an item of `size`.
QTransform turnedTransform(QSizeF size, const TurnedPlacement& placement);

// Animates an item's transform from where it is to a placement.
class DeviceTurn {
 public:
  explicit DeviceTurn(QGraphicsItem* item);
  DeviceTurn(const DeviceTurn&) = delete;
  DeviceTurn& operator=(const DeviceTurn&) = delete;

  void turnTo(const TurnedPlacement& placement, int milliseconds);
  TurnedPlacement placement() const { return current_; }
  // Ends a running turn at its placement.
  void finish();

 private:
  void show(const TurnedPlacement& placement);

  QGraphicsItem* item_;
  TurnedPlacement current_;
  TurnedPlacement from_;
  TurnedPlacement to_;
  QVariantAnimation animation_;
};

}  // namespace tempello
