// Whole sign-ins against the real provider and database the tests start: the
// record written, what is written when the sign-in is cancelled or a step
// fails, the deletion request, and what the console hears.
#include "platform/account/BrowserSignIn.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TestServers.h"

#include <QNetworkAccessManager>
#include <QTimer>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace tempello::account {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using tempello::testing::TestServers;

class BrowserSignInTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { servers = std::make_unique<TestServers>(); }
  static void TearDownTestSuite() { servers.reset(); }
  void SetUp() override { ASSERT_TRUE(servers->ok()) << servers->error(); }

  AccountSettings settings() const {
    return {servers->issuer(), servers->clientId(), servers->database(), servers->databaseUser(),
            servers->databasePassword()};
  }

  // Runs one sign-in, the user's browser played by signInWithBrowser as
  // `login`; returns its outcome, what the console heard kept in `console`.
  BrowserSignIn::Outcome run(BrowserSignIn::Purpose purpose, const std::string& login, bool cancel = false,
                             std::optional<AccountSettings> with = std::nullopt) {
    AccountServer server(with.value_or(settings()), network);
    std::optional<BrowserSignIn::Outcome> outcome;
    BrowserSignIn signIn(
        server, purpose,
        [&](const QUrl& address) {
          QTimer::singleShot(0, [address, login, cancel] {
            std::string why;
            EXPECT_TRUE(tempello::testing::signInWithBrowser(address, login, cancel, &why)) << why;
          });
          return true;
        },
        [&](BrowserSignIn::Outcome given) { outcome = std::move(given); });
    ::testing::internal::CaptureStderr();
    signIn.start();
    const bool ended = tempello::testing::runEventsUntil([&] { return outcome.has_value(); }, std::chrono::seconds(30));
    console += ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ended);
    return outcome.value_or(BrowserSignIn::Outcome{});
  }

  static inline std::unique_ptr<TestServers> servers;
  QNetworkAccessManager network;
  std::string console;
};

using Kind = BrowserSignIn::Outcome::Kind;

TEST_F(BrowserSignInTest, ASignInWritesOneUsersRecordWithTheClaimsAndTheConsoleHearsNoSecret) {
  const BrowserSignIn::Outcome ada = run(BrowserSignIn::Purpose::signIn, "ada");
  ASSERT_EQ(ada.kind, Kind::written) << ada.reason;
  std::vector<QJsonObject> users = servers->documents("users");
  ASSERT_EQ(users.size(), 1u) << "the first test of the suite's servers";
  EXPECT_EQ(users[0].value("userId").toString(), "ada");
  EXPECT_EQ(users[0].value("firstName").toString(), "Ada");
  EXPECT_EQ(users[0].value("lastName").toString(), "Lovelace");
  EXPECT_EQ(users[0].value("email").toString(), "ada@example.org");

  // No name and no e-mail: empty texts, the user's identifier in full.
  ASSERT_EQ(run(BrowserSignIn::Purpose::signIn, "nobody").kind, Kind::written);
  users = servers->documents("users");
  ASSERT_EQ(users.size(), 2u);
  const QJsonObject& nobody = users[0].value("userId") == "nobody" ? users[0] : users[1];
  EXPECT_EQ(nobody.value("userId").toString(), "nobody");
  for (const char* field : {"firstName", "lastName", "email"}) {
    EXPECT_TRUE(nobody.contains(field)) << field;
    EXPECT_EQ(nobody.value(field).toString(), "") << field;
  }
  EXPECT_TRUE(servers->documents("delete").empty());

  EXPECT_THAT(console, HasSubstr("Account: the sign-in is recorded"));
  for (const char* secret : {"Ada", "Lovelace", "ada@example.org", "eyJ", "code=", "nobody"}) {
    EXPECT_THAT(console, Not(HasSubstr(secret))) << secret;
  }
}

TEST_F(BrowserSignInTest, ACancelledOrFailedSignInWritesNothingAndADeletionWritesOneDeleteRecord) {
  const std::size_t users = servers->documents("users").size();  // the suite's servers may hold some
  const std::size_t deletions = servers->documents("delete").size();
  const BrowserSignIn::Outcome cancelled = run(BrowserSignIn::Purpose::signIn, "ada", true);
  EXPECT_EQ(cancelled.kind, Kind::cancelled);

  AccountSettings wrongPassword = settings();
  wrongPassword.databasePassword += "-not";
  const BrowserSignIn::Outcome refused = run(BrowserSignIn::Purpose::signIn, "ada", false, wrongPassword);
  EXPECT_EQ(refused.kind, Kind::notWritten);
  EXPECT_THAT(refused.reason, HasSubstr("HTTP 401"));
  EXPECT_EQ(servers->documents("users").size(), users) << "nothing written";

  AccountSettings anotherClient = settings();
  anotherClient.issuer.setPath("/elsewhere");
  const BrowserSignIn::Outcome undiscovered = run(BrowserSignIn::Purpose::signIn, "ada", false, anotherClient);
  EXPECT_EQ(undiscovered.kind, Kind::notAuthorised);
  EXPECT_FALSE(undiscovered.authorised());

  const BrowserSignIn::Outcome deletion = run(BrowserSignIn::Purpose::deletion, "ada");
  ASSERT_EQ(deletion.kind, Kind::written) << deletion.reason;
  const std::vector<QJsonObject> requests = servers->documents("delete");
  ASSERT_EQ(requests.size(), deletions + 1);
  EXPECT_EQ(requests.back().value("userId").toString(), "ada");
  EXPECT_EQ(requests.back().value("email").toString(), "ada@example.org");
  EXPECT_EQ(servers->documents("users").size(), users) << "a deletion request leaves the users alone";
  EXPECT_THAT(console, HasSubstr("Account: the sign-in was cancelled in the browser"));
  EXPECT_THAT(console, HasSubstr("Account: the deletion request is recorded"));
}

TEST_F(BrowserSignInTest, AProviderThatKeepsTheProfileOutOfTheTokenIsAskedAtItsUserInfo) {
  TestServers strict(TestServers::ProfileClaims::atUserInfoOnly);
  ASSERT_TRUE(strict.ok()) << strict.error();
  const AccountSettings atStrict{strict.issuer(), strict.clientId(), strict.database(), strict.databaseUser(),
                                 strict.databasePassword()};
  for (const char* login : {"ada", "nobody"}) {
    const BrowserSignIn::Outcome outcome = run(BrowserSignIn::Purpose::signIn, login, false, atStrict);
    ASSERT_EQ(outcome.kind, Kind::written) << login << ": " << outcome.reason;
  }
  std::vector<QJsonObject> users = strict.documents("users");
  ASSERT_EQ(users.size(), 2u);
  std::sort(users.begin(), users.end(), [](const QJsonObject& a, const QJsonObject& b) {
    return a.value("userId").toString() < b.value("userId").toString();
  });
  EXPECT_EQ(users[0].value("userId").toString(), "ada");
  EXPECT_EQ(users[0].value("firstName").toString(), "Ada");
  EXPECT_EQ(users[0].value("lastName").toString(), "Lovelace");
  EXPECT_EQ(users[0].value("email").toString(), "ada@example.org");
  EXPECT_EQ(users[1].value("userId").toString(), "nobody");
  EXPECT_EQ(users[1].value("email").toString(), "");
  for (const char* secret : {"Ada", "Lovelace", "ada@example.org", "eyJ", "Bearer"}) {
    EXPECT_THAT(console, Not(HasSubstr(secret))) << secret;
  }
}

}  // namespace
}  // namespace tempello::account
