// tempello-widget, run as a shell runs it when its button is pressed: it brings
// the running Tempello to the front, or has it started.
#include "app/shell/SingleInstance.h"
#include "tests/app/shell/AppProcesses.h"
#include "tests/app/shell/PrivateSessionBus.h"
#include "tests/support/EventLoop.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <csignal>

namespace tempello::testing {
namespace {

const QString kBusName = QString::fromLatin1(shell::SingleInstance::kBusName);

// Ends a program the test did not start itself (the bus or the widget did).
struct EndsProcess {
  qint64 id = 0;
  ~EndsProcess() {
    if (id > 0) ::kill(static_cast<pid_t>(id), SIGKILL);
  }
};

// The build's tempello processes running with TEMPELLO_HOME=`home`.
std::vector<qint64> programsIn(const QString& home) {
  const QString program = QFileInfo(QStringLiteral(TEMPELLO_BIN_DIR "/tempello")).canonicalFilePath();
  const QByteArray variable = "TEMPELLO_HOME=" + home.toLocal8Bit();
  std::vector<qint64> found;
  for (const QString& id : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    if (id.toLongLong() == 0 || QFileInfo(QStringLiteral("/proc/%1/exe").arg(id)).symLinkTarget() != program) continue;
    QFile environment(QStringLiteral("/proc/%1/environ").arg(id));
    if (environment.open(QIODevice::ReadOnly) && environment.readAll().split('\0').contains(variable)) {
      found.push_back(id.toLongLong());
    }
  }
  return found;
}

TEST(LaunchControlTest, HelpSaysWhatItDoesAndAnArgumentIsRefusedInOneLine) {
  QProcess help;
  help.start(QStringLiteral(TEMPELLO_BIN_DIR "/tempello-widget"), {QStringLiteral("--help")});
  ASSERT_TRUE(help.waitForFinished(30'000));
  EXPECT_EQ(help.exitCode(), 0);
  EXPECT_TRUE(help.readAllStandardOutput().startsWith("usage: tempello-widget\n"));

  // Refused before anything is asked of the bus or started.
  QProcess refused;
  refused.start(QStringLiteral(TEMPELLO_BIN_DIR "/tempello-widget"), {QStringLiteral("--open")});
  ASSERT_TRUE(refused.waitForFinished(30'000));
  EXPECT_EQ(refused.exitCode(), 2);
  EXPECT_EQ(refused.readAllStandardError(),
            "tempello-widget: takes no arguments, not '--open'\nTry 'tempello-widget --help' for more information.\n");
  EXPECT_EQ(refused.readAllStandardOutput(), "");
}

TEST(LaunchControlTest, WithTempelloRunningItActivatesItOverTheBus) {
  AppProcesses apps;
  PrivateSessionBus bus;
  ASSERT_TRUE(bus.isRunning());
  apps.environment = bus.environmentFor(apps.environment);
  QProcess& app = apps.start();
  QDBusConnection watcher = QDBusConnection::connectToBus(bus.address(), QStringLiteral("running"));
  ASSERT_TRUE(runEventsUntil([&] { return watcher.interface()->isServiceRegistered(kBusName).value(); }));

  EXPECT_EQ(apps.run(QStringLiteral("tempello-widget")), 0);
  EXPECT_TRUE(apps.waitForActivations(app, 1)) << apps.errorsOf(app).toStdString();
  EXPECT_EQ(app.state(), QProcess::Running);
  QDBusConnection::disconnectFromBus(QStringLiteral("running"));
}

TEST(LaunchControlTest, WithTempelloNotRunningTheBusStartsItFromItsServiceFile) {
  AppProcesses apps;
  // The bus starts the build's program, in this test's home, from the service
  // file the build writes for it.
  PrivateSessionBus bus(apps.environment, QStringLiteral(TEMPELLO_SERVICE_DIR));
  ASSERT_TRUE(bus.isRunning());
  apps.environment = bus.environmentFor(apps.environment);

  EXPECT_EQ(apps.run(QStringLiteral("tempello-widget")), 0);
  QDBusConnection watcher = QDBusConnection::connectToBus(bus.address(), QStringLiteral("started"));
  const auto owner = watcher.interface()->servicePid(kBusName);
  ASSERT_TRUE(owner.isValid()) << owner.error().message().toStdString();
  const EndsProcess started{owner.value()};
  EXPECT_EQ(QFileInfo(QStringLiteral("/proc/%1/exe").arg(owner.value())).symLinkTarget(),
            QFileInfo(QStringLiteral(TEMPELLO_BIN_DIR "/tempello")).canonicalFilePath());
  QDBusConnection::disconnectFromBus(QStringLiteral("started"));
}

TEST(LaunchControlTest, WithoutABusItStartsTheProgramBesideItThatThenAnswersLaterStarts) {
  AppProcesses apps;
  apps.environment = withoutSessionBus(apps.environment, apps.home());
  EXPECT_EQ(apps.run(QStringLiteral("tempello-widget")), 0);

  // The program beside the widget now runs, detached, holding the runtime folder.
  ASSERT_TRUE(runEventsUntil([&] { return QFile::exists(apps.socketFile()) && apps.lockOwner() > 0; }));
  const EndsProcess started{apps.lockOwner()};
  EXPECT_EQ(QFileInfo(QStringLiteral("/proc/%1/exe").arg(started.id)).symLinkTarget(),
            QFileInfo(QStringLiteral(TEMPELLO_BIN_DIR "/tempello")).canonicalFilePath());

  // Pressed again, the widget starts the program once more, which finds the
  // running one and ends; so does a start of the program itself, which would
  // otherwise keep running.
  EXPECT_EQ(apps.run(QStringLiteral("tempello-widget")), 0);
  EXPECT_TRUE(runEventsUntil([&] { return programsIn(apps.home()) == std::vector<qint64>{started.id}; }));
  EXPECT_EQ(apps.run(), 0);
  EXPECT_EQ(apps.lockOwner(), started.id);
}

}  // namespace
}  // namespace tempello::testing
