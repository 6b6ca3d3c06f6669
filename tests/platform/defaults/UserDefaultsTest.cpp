#include "platform/defaults/UserDefaults.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>

namespace tempello {
namespace {

TEST(UserDefaults, AbsentKeysReadAsFalseAndZero) {
  auto& defaults = UserDefaults::standard();
  EXPECT_FALSE(defaults.boolForKey(UserDefaults::kBackupOn));
  EXPECT_FALSE(defaults.boolForKey(UserDefaults::kSaveEnergyOn));
  EXPECT_EQ(defaults.integerForKey(UserDefaults::kThreshold), 0);
}

TEST(UserDefaults, WrittenValuesPersistAndAreSeenByAnotherInstance) {
  QTemporaryDir dir;
  const QString file = dir.filePath("preferences.ini");
  UserDefaults writer(file);
  writer.setBool(true, UserDefaults::kBackupOn);
  writer.setInteger(2, UserDefaults::kThreshold);

  UserDefaults reader(file);
  EXPECT_TRUE(reader.boolForKey(UserDefaults::kBackupOn));
  EXPECT_EQ(reader.integerForKey(UserDefaults::kThreshold), 2);

  writer.setBool(false, UserDefaults::kBackupOn);
  EXPECT_FALSE(reader.boolForKey(UserDefaults::kBackupOn));  // read when needed, never cached
}

struct StoredSpeed {
  QVariant stored;  // as another program or a hand edit may have left it
  int reads;
};

class CaptureSpeedRead : public ::testing::TestWithParam<StoredSpeed> {};

TEST_P(CaptureSpeedRead, OnlyZeroToThreeReadAsThemselves) {
  QTemporaryDir dir;
  const QString file = dir.filePath("preferences.ini");
  {
    QSettings raw(file, QSettings::IniFormat);
    raw.setValue(UserDefaults::kThreshold, GetParam().stored);
  }
  EXPECT_EQ(UserDefaults(file).captureSpeed(), GetParam().reads) << GetParam().stored.toString().toStdString();
}

INSTANTIATE_TEST_SUITE_P(StoredValues, CaptureSpeedRead,
                         ::testing::Values(StoredSpeed{0, 0}, StoredSpeed{1, 1}, StoredSpeed{2, 2}, StoredSpeed{3, 3},
                                           StoredSpeed{-1, 0}, StoredSpeed{4, 0}, StoredSpeed{1000, 0},
                                           StoredSpeed{"abc", 0}, StoredSpeed{"2.5", 0}, StoredSpeed{"", 0}));

TEST(UserDefaults, CaptureSpeedIsZeroWhenNeverWritten) {
  QTemporaryDir dir;
  EXPECT_EQ(UserDefaults(dir.filePath("preferences.ini")).captureSpeed(), 0);
}

TEST(UserDefaults, OutOfRangeCaptureSpeedsAreRefusedAndLeaveTheStoredOne) {
  QTemporaryDir dir;
  const QString file = dir.filePath("preferences.ini");
  UserDefaults defaults(file);
  ASSERT_TRUE(defaults.setCaptureSpeed(2));
  for (int speed : {-1, 4, 99}) {
    EXPECT_FALSE(defaults.setCaptureSpeed(speed)) << speed;
    EXPECT_EQ(QSettings(file, QSettings::IniFormat).value(UserDefaults::kThreshold).toInt(), 2) << speed;
  }
  EXPECT_TRUE(defaults.setCaptureSpeed(3));
  EXPECT_EQ(defaults.integerForKey(UserDefaults::kThreshold), 3);
}

TEST(UserDefaults, StringsReadBackAndAreEmptyWhenNeverWritten) {
  QTemporaryDir dir;
  const QString file = dir.filePath("preferences.ini");
  EXPECT_TRUE(UserDefaults(file).stringForKey("links/help").isEmpty());
  QSettings(file, QSettings::IniFormat).setValue("links/help", "https://help.example.org/");
  EXPECT_EQ(UserDefaults(file).stringForKey("links/help"), "https://help.example.org/");
}

// An INI file edited by hand: a value with commas needs no quotes.
TEST(UserDefaults, AStringWithCommasReadsAsWrittenQuotedOrNot) {
  QTemporaryDir dir;
  const QString file = dir.filePath("preferences.ini");
  QFile ini(file);
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write("[links]\notherApp1Tagline=Silky rivers, seas and waterfalls\notherApp2Tagline=\"Stars, trails\"\n");
  ini.close();
  EXPECT_EQ(UserDefaults(file).stringForKey("links/otherApp1Tagline"), "Silky rivers, seas and waterfalls");
  EXPECT_EQ(UserDefaults(file).stringForKey("links/otherApp2Tagline"), "Stars, trails");
}

}  // namespace
}  // namespace tempello
