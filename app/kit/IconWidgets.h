#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

#include <optional>

namespace tempello {

// An icon of the program's artwork drawn aspect-fit over the whole widget,
// tinted when a tint is given.
class IconView : public QWidget {
  Q_OBJECT

 public:
  IconView(QString icon, std::optional<QColor> tint, QWidget* parent);
  const QString& icon() const { return icon_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString icon_;
  std::optional<QColor> tint_;
};

// The same as a button that takes clicks; dimmed while pressed.
class IconButton : public QAbstractButton {
  Q_OBJECT

 public:
  IconButton(QString icon, std::optional<QColor> tint, const QString& accessibleName, QWidget* parent);
  const QString& icon() const { return icon_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString icon_;
  std::optional<QColor> tint_;
};

}  // namespace tempello
