#pragma once

#include <QColor>

#include "app/model/Palette.h"

namespace tempello {

inline QColor toQColor(RawColor color) {
  return QColor::fromRgbF(color.red, color.green, color.blue, color.alpha);
}

}  // namespace tempello
