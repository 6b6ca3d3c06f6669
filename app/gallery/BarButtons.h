#pragma once

#include <QString>

class QToolButton;
class QWidget;

namespace tempello::gallery {

// The gallery bars' symbol buttons: 40 x 40, the symbol 24 points, white.
constexpr int kBarButtonSide = 40;
QToolButton* makeBarButton(const QString& symbol, const QString& accessibleName, QWidget* parent);

}  // namespace tempello::gallery
