// tempello-widget, run as a shell runs it when its button is pressed: it brings
// the running Tempello to the front, or has it started.
#include "app/shell/SingleInstance.h"
#include "tests/app/shell/AppProcesses.h"
#include "tests/app/shell/PrivateSessionBus.h"
#include "tests/support/EventLoop.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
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

TEST(LaunchControlTest, WithoutABusItStartsTheProgramBesideItThatThenTakesLaterActivations) {
  AppProcesses apps;
  apps.environment = withoutSessionBus(apps.environment, apps.home());
  // What the started program prints goes where the widget's output goes.
  QProcess widget;
  widget.setProcessEnvironment(apps.environment);
  const QString output = apps.home() + QStringLiteral("/widget-output.txt");
  widget.setStandardErrorFile(output);
  widget.start(QStringLiteral(TEMPELLO_BIN_DIR "/tempello-widget"));
  ASSERT_TRUE(widget.waitForFinished(60'000));
  EXPECT_EQ(widget.exitCode(), 0);

  ASSERT_TRUE(runEventsUntil([&] { return QFile::exists(apps.socketFile()) && apps.lockOwner() > 0; }));
  const EndsProcess started{apps.lockOwner()};
  EXPECT_EQ(QFileInfo(QStringLiteral("/proc/%1/exe").arg(started.id)).symLinkTarget(),
            QFileInfo(QStringLiteral(TEMPELLO_BIN_DIR "/tempello")).canonicalFilePath());

  // Pressed again: the widget starts the program once more, which finds the
  // running one, activates it and ends.
  EXPECT_EQ(apps.run(QStringLiteral("tempello-widget")), 0);
  EXPECT_TRUE(runEventsUntil([&] {
    QFile printed(output);
    return printed.open(QIODevice::ReadOnly) &&
           printed.readAll().contains(AppProcesses::kActivationLine);
  }, std::chrono::seconds(60)));
}

}  // namespace
}  // namespace tempello::testing
