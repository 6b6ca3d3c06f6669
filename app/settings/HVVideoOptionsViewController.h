#pragma once

#include "app/settings/VideoOptionsCells.h"

#include <QWidget>

#include <array>
#include <filesystem>

namespace tempello {
class UserDefaults;
}

namespace tempello::settings {

class GroupedList;
class NavigationBar;

// The video options: the bar "Video Options" with a back button, over three
// sections, each headed by what it does: "Backup" (keep a copy of every movie
// in the documents folder), "Battery Saving Mode" (dim the screen while
// capturing) and "Motion Effects" (the capture speed of motion blur, Unlimited
// to Normal). Every change is written to `defaults` at once; the switches and
// the tick show the stored values as the screen is made. The screen keeps no
// state of its own.
class HVVideoOptionsViewController : public QWidget {
  Q_OBJECT

 public:
  // The capture speed rows' titles, by stored value.
  static constexpr std::array<const char*, 4> kCaptureSpeedTitles = {
      QT_TRANSLATE_NOOP("tempello::settings::HVVideoOptionsViewController", "Unlimited"),
      QT_TRANSLATE_NOOP("tempello::settings::HVVideoOptionsViewController", "Very Fast"),
      QT_TRANSLATE_NOOP("tempello::settings::HVVideoOptionsViewController", "Fast"),
      QT_TRANSLATE_NOOP("tempello::settings::HVVideoOptionsViewController", "Normal")};

  // `backupFolder` is where the backup copies are kept (the documents folder);
  // the backup's explanation names it.
  HVVideoOptionsViewController(UserDefaults& defaults, const std::filesystem::path& backupFolder, QWidget* parent);

  NavigationBar* navigationBar() const { return navigationBar_; }
  GroupedList* captureTableView() const { return captureTableView_; }
  SwitchCell* switchCell(SwitchCellType type) const { return switchCells_[static_cast<std::size_t>(type)]; }
  CaptureTableViewCell* captureCell(int speed) const { return captureCells_[static_cast<std::size_t>(speed)]; }

 signals:
  void backRequested();

 private:
  SwitchCell* makeSwitchRow(const QString& icon, const QString& title, SwitchCellType type);
  void switchToggled(SwitchCellType type, bool on);
  void captureSpeedSelected(int speed);

  UserDefaults& defaults_;
  NavigationBar* navigationBar_;
  GroupedList* captureTableView_;
  std::array<SwitchCell*, 2> switchCells_{};
  std::array<CaptureTableViewCell*, 4> captureCells_{};
};

}  // namespace tempello::settings
