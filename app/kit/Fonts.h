#pragma once

#include <QFont>

namespace tempello {

// The system font at `points` (device-independent pixels) in `weight`.
inline QFont systemFont(int points, QFont::Weight weight) {
  QFont font;
  font.setPixelSize(points);
  font.setWeight(weight);
  return font;
}

}  // namespace tempello
