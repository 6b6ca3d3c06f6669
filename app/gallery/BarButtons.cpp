#include "app/gallery/BarButtons.h"

#include "app/kit/Colors.h"
#include "app/kit/Icons.h"

#include <QIcon>
#include <QToolButton>

namespace tempello::gallery {

namespace {
constexpr int kSymbolPoints = 24;
}

QToolButton* makeBarButton(const QString& symbol, const QString& accessibleName, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(symbol);
  button->setAccessibleName(accessibleName);
  button->setToolTip(accessibleName);
  button->setAutoRaise(true);
  button->setFocusPolicy(Qt::NoFocus);
  button->setFixedSize(kBarButtonSide, kBarButtonSide);
  button->setIconSize(QSize(kSymbolPoints, kSymbolPoints));
  button->setIcon(QIcon(iconPixmap(symbol, QSizeF(kSymbolPoints, kSymbolPoints), button->devicePixelRatioF(),
                                   toQColor(HVRawColors::white))));
  button->setStyleSheet("QToolButton { border: none; background: transparent; }");
  return button;
}

}  // namespace tempello::gallery
