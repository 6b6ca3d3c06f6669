#include "app/settings/HVVideoOptionsViewController.h"

#include "platform/defaults/UserDefaults.h"

#include <QDir>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace tempello::settings {
namespace {

class VideoOptionsTest : public ::testing::Test {
 protected:
  VideoOptionsTest() : defaults_(file()) {}

  QString file() const { return dir_.filePath("preferences.ini"); }
  // A new screen, as the settings make one for every visit.
  HVVideoOptionsViewController& reopen(const std::filesystem::path& backupFolder = "/srv/rig/Documents") {
    screen_ = std::make_unique<HVVideoOptionsViewController>(defaults_, backupFolder, nullptr);
    screen_->resize(393, 852);
    screen_->show();
    return *screen_;
  }
  std::vector<int> ticked() const {
    std::vector<int> speeds;
    for (int speed = 0; speed < 4; ++speed) {
      if (screen_->captureCell(speed)->isTickVisible()) speeds.push_back(speed);
    }
    return speeds;
  }
  static void tap(QWidget* widget, QPoint at) { QTest::mouseClick(widget, Qt::LeftButton, {}, at); }
  static void tap(QWidget* widget) { tap(widget, widget->rect().center()); }
  QVariant stored(const char* key) const { return QSettings(file(), QSettings::IniFormat).value(key); }

  QTemporaryDir dir_;
  UserDefaults defaults_;
  std::unique_ptr<HVVideoOptionsViewController> screen_;
};

TEST_F(VideoOptionsTest, NothingStoredShowsBothSwitchesOffAndUnlimitedTicked) {
  reopen();
  EXPECT_FALSE(screen_->switchCell(SwitchCellType::backup)->locSwitch()->isChecked());
  EXPECT_FALSE(screen_->switchCell(SwitchCellType::energy)->locSwitch()->isChecked());
  EXPECT_EQ(ticked(), std::vector<int>{0});
  QStringList titles;
  for (int speed = 0; speed < 4; ++speed) titles << screen_->captureCell(speed)->title();
  EXPECT_EQ(titles, QStringList({"Unlimited", "Very Fast", "Fast", "Normal"}));
  EXPECT_EQ(screen_->switchCell(SwitchCellType::backup)->titleLabel()->text(), "Enable Backup");
  EXPECT_EQ(screen_->switchCell(SwitchCellType::energy)->titleLabel()->text(), "Save Energy");
}

// The backup says where its copies go: the folder itself, the home folder written "~".
TEST_F(VideoOptionsTest, TheBackupNamesTheFolderItsCopiesGoTo) {
  struct Case {
    std::filesystem::path folder;
    QString shown;
  };
  const std::filesystem::path home = QDir::homePath().toStdString();
  const Case cases[] = {{home / ".local/share/tempello/Documents", "~/.local/share/tempello/Documents"},
                        {"/srv/rig/Documents/", "/srv/rig/Documents"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder.string());
    reopen(c.folder);
    QStringList descriptions;
    for (const CaptureHeader* header : screen_->findChildren<CaptureHeader*>())
      descriptions << header->headerDescription()->text();
    EXPECT_TRUE(descriptions.contains("When ON, Tempello keeps a copy of every video in " + c.shown + "."))
        << descriptions.join(" | ").toStdString();
  }
}

struct SwitchCase {
  SwitchCellType type;
  const char* key;
  const char* otherKey;
};

void PrintTo(const SwitchCase& c, std::ostream* out) { *out << c.key; }

class SwitchRow : public VideoOptionsTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SwitchRow, EachTapWritesItsOwnKeyAtOnceAndAReopenedScreenShowsIt) {
  for (bool on : {true, false, true}) {
    reopen();
    tap(screen_->switchCell(GetParam().type)->locSwitch());
    EXPECT_EQ(stored(GetParam().key).toBool(), on);  // in the file, before the screen goes
    EXPECT_FALSE(stored(GetParam().otherKey).toBool());
    EXPECT_FALSE(stored(UserDefaults::kThreshold).isValid());
    reopen();
    EXPECT_EQ(screen_->switchCell(GetParam().type)->locSwitch()->isChecked(), on);
  }
}

TEST_P(SwitchRow, TappingTheRowBesideTheSwitchChangesNothing) {
  reopen();
  SwitchCell* cell = screen_->switchCell(GetParam().type);
  tap(cell, {5, cell->height() / 2});
  tap(cell->titleLabel());
  EXPECT_FALSE(cell->locSwitch()->isChecked());
  for (const char* key : {UserDefaults::kBackupOn, UserDefaults::kSaveEnergyOn, UserDefaults::kThreshold}) {
    EXPECT_FALSE(stored(key).isValid()) << key;
  }
  EXPECT_EQ(ticked(), std::vector<int>{0});
}

INSTANTIATE_TEST_SUITE_P(Switches, SwitchRow,
                         ::testing::Values(SwitchCase{SwitchCellType::backup, UserDefaults::kBackupOn,
                                                      UserDefaults::kSaveEnergyOn},
                                           SwitchCase{SwitchCellType::energy, UserDefaults::kSaveEnergyOn,
                                                      UserDefaults::kBackupOn}));

TEST_F(VideoOptionsTest, ChoosingASpeedStoresItsIndexAndMovesTheTick) {
  reopen();
  for (int speed : {2, 3, 1, 0, 2}) {
    tap(screen_->captureCell(speed));
    EXPECT_EQ(stored(UserDefaults::kThreshold).toInt(), speed);
    EXPECT_EQ(ticked(), std::vector<int>{speed});
  }
  reopen();
  EXPECT_EQ(ticked(), std::vector<int>{2});  // "Fast", and only it
}

struct StoredSpeed {
  QVariant value;
};
void PrintTo(const StoredSpeed& speed, std::ostream* out) { *out << speed.value.toString().toStdString(); }

class BadStoredSpeed : public VideoOptionsTest, public ::testing::WithParamInterface<StoredSpeed> {};

TEST_P(BadStoredSpeed, ReadsAsUnlimitedAndIsReplacedOnlyByAChoice) {
  QSettings(file(), QSettings::IniFormat).setValue(UserDefaults::kThreshold, GetParam().value);
  reopen();
  EXPECT_EQ(ticked(), std::vector<int>{0});
  EXPECT_EQ(defaults_.captureSpeed(), 0);
  tap(screen_->switchCell(SwitchCellType::backup)->locSwitch());
  EXPECT_EQ(stored(UserDefaults::kThreshold), GetParam().value);  // showing it rewrote nothing
  tap(screen_->captureCell(3));
  EXPECT_EQ(stored(UserDefaults::kThreshold).toInt(), 3);
  reopen();
  EXPECT_EQ(ticked(), std::vector<int>{3});
}

INSTANTIATE_TEST_SUITE_P(Values, BadStoredSpeed, ::testing::Values(StoredSpeed{-1}, StoredSpeed{4}, StoredSpeed{"abc"}));

}  // namespace
}  // namespace tempello::settings
