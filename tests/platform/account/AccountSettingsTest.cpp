#include "platform/account/AccountSettings.h"

#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

namespace tempello::account {
namespace {

using ::testing::HasSubstr;

class AccountSettingsTest : public ::testing::Test {
 protected:
  std::filesystem::path write(const std::string& text, std::filesystem::perms mode) {
    std::ofstream(file) << text;
    std::filesystem::permissions(file, mode);
    return file;
  }
  QTemporaryDir folder;
  const std::filesystem::path file = std::filesystem::path(folder.path().toStdString()) / "account.ini";
};

constexpr auto kPrivate = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
constexpr auto kShared = kPrivate | std::filesystem::perms::group_read | std::filesystem::perms::others_read;

TEST_F(AccountSettingsTest, WithoutAProviderNoAccountServiceIsConfigured) {
  EXPECT_TRUE(std::holds_alternative<std::monostate>(AccountSettings::read(file))) << "no file";
  write("[database]\nurl=https://db.example\n", kPrivate);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(AccountSettings::read(file))) << "no provider";
}

TEST_F(AccountSettingsTest, APrivateFileGivesTheSettings) {
  write("[provider]\nissuer=https://id.example\nclientId=tempello\n"
        "[database]\nurl=https://db.example/tempello\nuser=app\npassword=s3cret\n",
        kPrivate);
  const auto read = AccountSettings::read(file);
  ASSERT_TRUE(std::holds_alternative<AccountSettings>(read));
  const AccountSettings& settings = std::get<AccountSettings>(read);
  EXPECT_EQ(settings.issuer, QUrl("https://id.example"));
  EXPECT_EQ(settings.clientId, "tempello");
  EXPECT_EQ(settings.database, QUrl("https://db.example/tempello"));
  EXPECT_EQ(settings.databaseUser, "app");
  EXPECT_EQ(settings.databasePassword, "s3cret");
}

TEST_F(AccountSettingsTest, UnsafeSettingsAreRefusedWithWhatToMend) {
  const std::pair<std::string, std::string> cases[] = {
      {"[provider]\nissuer=http://id.example\nclientId=t\n[database]\nurl=https://db.example\n", "https://"},
      {"[provider]\nissuer=https://id.example\nclientId=t\n[database]\nurl=http://db.example\n", "https://"},
      {"[provider]\nissuer=https://id.example\nclientId=t\n[database]\nurl=https://db.example\npassword=p\n",
       "chmod 600"},
  };
  for (const auto& [text, mend] : cases) {
    write(text, kShared);
    const auto read = AccountSettings::read(file);
    ASSERT_TRUE(std::holds_alternative<std::string>(read)) << text;
    EXPECT_THAT(std::get<std::string>(read), HasSubstr(mend)) << text;
  }
  write("[provider]\nissuer=http://127.0.0.1:4000\nclientId=t\n[database]\nurl=http://127.0.0.1:5984\n", kShared);
  EXPECT_TRUE(std::holds_alternative<AccountSettings>(AccountSettings::read(file))) << "this machine's own servers";
}

}  // namespace
}  // namespace tempello::account
