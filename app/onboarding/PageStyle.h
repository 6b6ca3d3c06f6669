#pragma once

#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QPalette>
#include <QRect>
#include <QWidget>

#include <algorithm>

namespace tempello::onboarding {

// The onboarding pages' text: the system's fixed-pitch font at `pixelSize`.
inline QFont monospaced(int pixelSize, QFont::Weight weight) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPixelSize(pixelSize);
  font.setWeight(weight);
  return font;
}

// The pages' logo: 200 x 100 points, centred, its centre 200 above the page's
// middle. Its drawing fills the frame's upper two thirds, so the box (whose
// top is `boxTop`) may cover the rest. Where the window is too low for that,
// the logo shrinks to fit between the page's top and the box; an empty frame,
// where it would be too small to read, says to show none.
inline QRect logoFrame(QSize page, int boxTop) {
  constexpr int kWidth = 200, kHeight = 100, kCentreAboveMiddle = 200, kClearance = 8, kSmallest = 48;
  const auto drawnHeight = [](int height) { return height * 2 / 3; };
  const int top = page.height() / 2 - kCentreAboveMiddle - kHeight / 2;
  if (top >= 0 && top + drawnHeight(kHeight) <= boxTop) return {page.width() / 2 - kWidth / 2, top, kWidth, kHeight};
  const int height = std::min(kHeight, (boxTop - 2 * kClearance) * 3 / 2);
  if (height < kSmallest) return {};
  const int width = kWidth * height / kHeight;
  return {page.width() / 2 - width / 2, boxTop - kClearance - drawnHeight(height), width, height};
}

inline void setTextColour(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, colour);
  palette.setColor(QPalette::ButtonText, colour);
  widget->setPalette(palette);
}

}  // namespace tempello::onboarding
