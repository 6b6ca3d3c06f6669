#pragma once

#include <QSizeF>

#include <algorithm>

namespace tempello {

// The smaller of the screen's width and height, in points.
inline double screenShortSide(QSizeF screen) { return std::min(screen.width(), screen.height()); }

// A phone-sized screen: its longer side is at most 736 points. The camera screen leaves out
// the lens switch, the resolution toggle and the overlay toggles there.
inline bool isSmallScreen(QSizeF screen) { return std::max(screen.width(), screen.height()) <= 736; }

}  // namespace tempello
