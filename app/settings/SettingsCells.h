#pragma once

#include <QAbstractButton>

namespace tempello::settings {

// A row of the settings list: an icon 20 from the leading edge, centred
// vertically, and its title 15 after it, white on the list's background; the
// row flashes while pressed and says clicked() when tapped.
class SettingsCell : public QAbstractButton {
  Q_OBJECT

 public:
  const QString& iconName() const { return icon_; }
  QString title() const { return text(); }
  const QString& description() const { return description_; }
  // A thin line under the row, from the title's leading edge; every row of a
  // section but its last has one.
  void setSeparatorVisible(bool visible);

 protected:
  // `description` empty: the title alone, centred vertically.
  SettingsCell(QString icon, int iconSide, const QString& title, QString description, QWidget* parent);
  void paintEvent(QPaintEvent* event) override;

 private:
  QString icon_;
  int iconSide_;
  QString description_;
  bool separatorVisible_ = false;
};

// Title and description beside a 40-point icon (the first two sections).
class TableViewCell final : public SettingsCell {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 70;
  TableViewCell(QString icon, const QString& title, QString description, QWidget* parent);
};

// A title beside a 30-point icon ("Info and support").
class TableViewCell2 final : public SettingsCell {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 50;
  TableViewCell2(QString icon, const QString& title, QWidget* parent);
};

}  // namespace tempello::settings
