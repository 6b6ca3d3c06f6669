#pragma once

#include <QSizeF>

#include <algorithm>

namespace tempello {

// The camera screen's layout computes both once per layout from its window's current size
// (the window is the screen) and hands them to the bars.

// The smaller of the screen's width and height, in points.
inline double screenShortSide(QSizeF screen) { return std::min(screen.width(), screen.height()); }

// A phone-sized screen: its longer side is at most 736 points. The camera screen hides the
// lens switch, the resolution toggle and the overlay toggles there.
inline bool isSmallScreen(QSizeF screen) { return std::max(screen.width(), screen.height()) <= 736; }

}  // namespace tempello
