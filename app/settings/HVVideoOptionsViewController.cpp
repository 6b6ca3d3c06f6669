#include "app/settings/HVVideoOptionsViewController.h"

#include "app/settings/GroupedList.h"
#include "app/kit/IconWidgets.h"
#include "app/settings/NavigationBar.h"
#include "platform/base/Log.h"
#include "platform/defaults/UserDefaults.h"

#include <QDir>

namespace tempello::settings {

namespace {

constexpr int kListTopInset = 30;
constexpr int kSwitchHeaderHeight = 80;
constexpr int kCaptureHeaderHeight = 100;
constexpr int kRowHeight = 44;  // the toolkit's usual row height
constexpr int kSectionGap = 18;  // the toolkit's usual space after a section without a footer

// A folder as the user would type it, the home folder written "~".
QString homeRelative(const std::filesystem::path& folder) {
  const QString path = QDir::cleanPath(QString::fromStdString(folder.string()));
  const QString home = QDir::cleanPath(QDir::homePath());
  if (path == home || path.startsWith(home + QLatin1Char('/'))) return QLatin1Char('~') + path.mid(home.size());
  return path;
}

}  // namespace

HVVideoOptionsViewController::HVVideoOptionsViewController(UserDefaults& defaults,
                                                           const std::filesystem::path& backupFolder, QWidget* parent)
    : QWidget(parent),
      defaults_(defaults),
      navigationBar_(new NavigationBar(tr("Video Options"), this)),
      captureTableView_(new GroupedList(kListTopInset, this)) {
  static_assert(kCaptureSpeedTitles.size() == UserDefaults::kCaptureSpeedCount);
  layOutUnderBar(this, navigationBar_, captureTableView_);
  connect(navigationBar_->setLeadingButton(QStringLiteral("chevron.backward"), tr("Settings")),
          &QAbstractButton::clicked, this, &HVVideoOptionsViewController::backRequested);

  GroupedList& list = *captureTableView_;
  list.add(new CaptureHeader(tr("Backup"),
                             tr("When ON, Tempello keeps a copy of every video in %1.").arg(homeRelative(backupFolder)),
                             kSwitchHeaderHeight, &list),
           kSwitchHeaderHeight);
  list.add(makeSwitchRow(QStringLiteral("doc.plaintext"), tr("Enable Backup"), SwitchCellType::backup), kRowHeight);
  list.addSpace(kSectionGap);
  list.add(new CaptureHeader(tr("Battery Saving Mode"), tr("When ON, Tempello will dim the screen for saving energy."),
                             kSwitchHeaderHeight, &list),
           kSwitchHeaderHeight);
  list.add(makeSwitchRow(QStringLiteral("ev.charger"), tr("Save Energy"), SwitchCellType::energy), kRowHeight);
  list.addSpace(kSectionGap);
  list.add(new CaptureHeader(tr("Motion Effects"),
                             tr("Choose Unlimited for slow moving objects like clouuds. Experiment with the other "
                                "options for fast moving subjects like cars or people."),
                             kCaptureHeaderHeight, &list),
           kCaptureHeaderHeight);
  const int stored = defaults_.captureSpeed();
  for (int speed = 0; speed < UserDefaults::kCaptureSpeedCount; ++speed) {
    auto* cell = new CaptureTableViewCell(tr(kCaptureSpeedTitles[static_cast<std::size_t>(speed)]), &list);
    cell->setTickVisible(speed == stored);
    connect(cell, &QAbstractButton::clicked, this, [this, speed] { captureSpeedSelected(speed); });
    captureCells_[static_cast<std::size_t>(speed)] = cell;
    list.add(cell, kRowHeight);
  }
}

SwitchCell* HVVideoOptionsViewController::makeSwitchRow(const QString& icon, const QString& title,
                                                        SwitchCellType type) {
  auto* cell = new SwitchCell(icon, title, type, captureTableView_);
  cell->locSwitch()->setChecked(defaults_.boolForKey(preferenceKey(type)));
  connect(cell->locSwitch(), &QAbstractButton::clicked, this, [this, type](bool on) { switchToggled(type, on); });
  switchCells_[static_cast<std::size_t>(type)] = cell;
  return cell;
}

void HVVideoOptionsViewController::switchToggled(SwitchCellType type, bool on) {
  const char* key = preferenceKey(type);
  defaults_.setBool(on, key);
  logLine(std::string("Video options: ") + key + " is " + (defaults_.boolForKey(key) ? "on" : "off"));
}

void HVVideoOptionsViewController::captureSpeedSelected(int speed) {
  for (CaptureTableViewCell* cell : captureCells_) cell->setTickVisible(cell == captureCell(speed));
  defaults_.setCaptureSpeed(speed);
}

}  // namespace tempello::settings
