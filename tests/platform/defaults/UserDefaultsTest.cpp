#include "platform/defaults/UserDefaults.h"

#include <QTemporaryDir>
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

}  // namespace
}  // namespace tempello
