#pragma once

#include <QAbstractButton>
#include <QWidget>

class QLabel;

namespace tempello {
class IconView;
}

namespace tempello::settings {

// Which preference a switch row edits.
enum class SwitchCellType { backup, energy };

// The preference key of a switch row: "backupOn" or "saveEnergyOn".
const char* preferenceKey(SwitchCellType type);

// An on/off switch: a rounded track, in the accent colour when on, with a
// white knob. A click flips it and says clicked(checked).
class SwitchControl final : public QAbstractButton {
  Q_OBJECT

 public:
  explicit SwitchControl(QWidget* parent);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// One preference switch row: an icon 20 from the leading edge, the title 20
// after it, and the switch 20 from the trailing edge. Only the switch itself
// takes taps.
class SwitchCell final : public QWidget {
  Q_OBJECT

 public:
  SwitchCell(const QString& icon, const QString& title, SwitchCellType type, QWidget* parent);

  SwitchCellType cellType() const { return cellType_; }
  QLabel* titleLabel() const { return titleLabel_; }
  SwitchControl* locSwitch() const { return locSwitch_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  SwitchCellType cellType_;
  IconView* locImageView_;
  QLabel* titleLabel_;
  SwitchControl* locSwitch_;
};

// One capture speed choice: its title 20 from the leading edge and, when it
// is the stored choice, a tick 20 from the trailing edge.
class CaptureTableViewCell final : public QAbstractButton {
  Q_OBJECT

 public:
  CaptureTableViewCell(const QString& title, QWidget* parent);

  QString title() const { return text(); }
  bool isTickVisible() const { return tickVisible_; }
  void setTickVisible(bool visible);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool tickVisible_ = false;
};

// The header of a section of the video options: its title in the accent
// colour and, below it, the explanation over as many lines as it needs; in a
// narrow list the header grows past `height` to show every line.
class CaptureHeader final : public QWidget {
  Q_OBJECT

 public:
  CaptureHeader(const QString& title, const QString& description, int height, QWidget* parent);

  QLabel* headerTitle() const { return headerTitle_; }
  QLabel* headerDescription() const { return headerDescription_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  int height_;
  QLabel* headerTitle_;
  QLabel* headerDescription_;
};

}  // namespace tempello::settings
