#pragma once

#include <QColor>
#include <QString>

#include <optional>

#include "app/kit/IconRotation.h"
#include "app/kit/TapTarget.h"

namespace tempello {

// One tool of the top bar: its icon, aspect-fit with some padding. Switched on, the icon is
// tinted with the accent colour over a translucent dark grey; off, it is plain over nothing.
class HVTopBarItem : public TapTarget {
  Q_OBJECT

 public:
  explicit HVTopBarItem(const QString& iconName, QGraphicsItem* parent = nullptr);

  void setIcon(const QString& name, bool on);
  QString iconName() const { return iconName_; }
  bool isOn() const { return on_; }

  // The look that follows from the on state: transparent and no tint while off.
  QColor backgroundColor() const;
  std::optional<QColor> iconTint() const;

  void setIconRotation(qreal degrees, bool animated) { rotation_.rotateTo(degrees, animated); }
  qreal iconRotation() const { return rotation_.degrees(); }

  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 private:
  QString iconName_;
  bool on_ = false;
  IconRotation rotation_{this};
};

}  // namespace tempello
