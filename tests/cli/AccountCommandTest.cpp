// tempello account, run as a user runs it, against the real provider and
// database the tests start; the test plays the user's browser.
#include "tests/support/EventLoop.h"
#include "tests/support/TestServers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tempello::cli {
namespace {

using tempello::testing::runEventsUntil;
using tempello::testing::TestServers;

class AccountCommandTest : public ::testing::Test {
 protected:
  void start(const QStringList& arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TEMPELLO_HOME", home.path());
    process.setProcessEnvironment(environment);
    process.start(TEMPELLO_BIN_DIR "/tempello", arguments);
    ASSERT_TRUE(process.waitForStarted());
  }
  void configure(const TestServers& servers) {
    QDir(home.path()).mkpath("config");
    QFile ini(home.filePath("config/account.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    ini.write(QString("[provider]\nissuer=%1\nclientId=%2\n[database]\nurl=%3\nuser=%4\npassword=%5\n")
                  .arg(servers.issuer().toString(), QString::fromStdString(servers.clientId()),
                       servers.database().toString(), QString::fromStdString(servers.databaseUser()),
                       QString::fromStdString(servers.databasePassword()))
                  .toUtf8());
  }

  QTemporaryDir home;
  QProcess process;
};

TEST_F(AccountCommandTest, WithoutAnAccountServiceItSaysWhatToSet) {
  start({"account", "sign-in", "--no-browser"});
  ASSERT_TRUE(process.waitForFinished(30000));
  EXPECT_EQ(process.exitCode(), 1);
  EXPECT_THAT(process.readAllStandardError().toStdString(), ::testing::HasSubstr("No account service is configured"));
}

// On a terminal, deleting asks first; "n" deletes nothing and says so, before
// any server is asked anything.
TEST_F(AccountCommandTest, AnsweringNoOnTheTerminalDeletesNothing) {
  QDir(home.path()).mkpath("config");
  QFile ini(home.filePath("config/account.ini"));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write("[provider]\nissuer=https://id.example.org\nclientId=tempello\n[database]\nurl=https://db.example.org\n");
  ini.close();
  int terminal = -1;
  const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setenv("TEMPELLO_HOME", home.path().toLocal8Bit().constData(), 1);
    ::execl(TEMPELLO_BIN_DIR "/tempello", "tempello", "account", "delete", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  std::string said;
  const auto readUntil = [&](const std::string& text) {
    char bytes[512];
    for (int reads = 0; reads < 200 && said.find(text) == std::string::npos; ++reads) {
      pollfd ready{terminal, POLLIN, 0};
      if (::poll(&ready, 1, 100) <= 0) continue;
      const ssize_t count = ::read(terminal, bytes, sizeof bytes);
      if (count <= 0) break;
      said.append(bytes, static_cast<std::size_t>(count));
    }
    return said.find(text) != std::string::npos;
  };
  ASSERT_TRUE(readUntil("[y/N]")) << said;
  ASSERT_EQ(::write(terminal, "n\n", 2), 2);
  EXPECT_TRUE(readUntil("Nothing deleted.")) << said;
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::close(terminal);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << said;
  EXPECT_EQ(said.find("nothing was asked"), std::string::npos) << said;
}

TEST_F(AccountCommandTest, SignInRecordsTheUserInTheDatabase) {
  TestServers servers;
  ASSERT_TRUE(servers.ok()) << servers.error();
  configure(servers);
  start({"account", "sign-in", "--no-browser"});
  std::string printed;
  ASSERT_TRUE(runEventsUntil([&] {
    process.waitForReadyRead(50);
    printed += process.readAllStandardOutput().toStdString();
    return printed.find("/callback") != std::string::npos && printed.back() == '\n';
  }));
  const std::string address = printed.substr(printed.find("http://"), printed.rfind('\n') - printed.find("http://"));
  std::string why;
  ASSERT_TRUE(tempello::testing::signInWithBrowser(QUrl(QString::fromStdString(address)), "ada", false, &why)) << why;
  ASSERT_TRUE(process.waitForFinished(30000));
  const std::string console = process.readAllStandardError().toStdString();
  EXPECT_EQ(process.exitCode(), 0) << console;
  const std::vector<QJsonObject> users = servers.documents("users");
  ASSERT_EQ(users.size(), 1u);
  EXPECT_EQ(users[0].value("firstName").toString(), "Ada");
  EXPECT_THAT(console, ::testing::HasSubstr("Account: the sign-in is recorded"));
  EXPECT_THAT(console, ::testing::Not(::testing::HasSubstr("Lovelace")));
}

}  // namespace
}  // namespace tempello::cli
