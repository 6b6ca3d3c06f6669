// One Tempello per session: later starts bring the running one to the front and
// end, over the session bus or, without one, over the runtime folder's socket.
// Every case runs the real program in two or more processes.
#include "app/shell/SingleInstance.h"
#include "tests/app/shell/AppProcesses.h"
#include "tests/app/shell/PrivateSessionBus.h"
#include "tests/support/EventLoop.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace tempello::testing {
namespace {

enum class Way { SessionBus, Socket };

class ActivationTest : public ::testing::TestWithParam<Way> {
 protected:
  void SetUp() override {
    if (GetParam() == Way::SessionBus) {
      bus_ = std::make_unique<PrivateSessionBus>();
      ASSERT_TRUE(bus_->isRunning()) << "dbus-daemon did not start";
      apps.environment = bus_->environmentFor(apps.environment);
    } else {
      apps.environment = withoutSessionBus(apps.environment, apps.home());
    }
  }

  // Until a start holds the name (the bus) or listens (the socket).
  bool waitUntilClaimed() {
    if (GetParam() == Way::Socket) return runEventsUntil([&] { return QFile::exists(apps.socketFile()); });
    QDBusConnection watcher = QDBusConnection::connectToBus(bus_->address(), QStringLiteral("watcher"));
    const bool claimed = runEventsUntil(
        [&] { return watcher.interface()->isServiceRegistered(QString::fromLatin1(shell::SingleInstance::kBusName)); });
    QDBusConnection::disconnectFromBus(QStringLiteral("watcher"));
    return claimed;
  }

  AppProcesses apps;

 private:
  std::unique_ptr<PrivateSessionBus> bus_;
};

TEST_P(ActivationTest, ALaterStartActivatesTheRunningOneAndEndsAScreenshotRunsBeside) {
  QProcess& first = apps.start();
  ASSERT_TRUE(waitUntilClaimed()) << apps.errorsOf(first).toStdString();

  // A screenshot neither claims nor activates: it runs beside the window.
  const QString picture = QDir(apps.home()).filePath(QStringLiteral("beside.png"));
  EXPECT_EQ(apps.run(QStringLiteral("tempello"), {QStringLiteral("--screenshot"), picture}), 0);
  EXPECT_TRUE(QFile::exists(picture));

  EXPECT_EQ(apps.run(), 0);
  ASSERT_TRUE(apps.waitForActivations(first, 1)) << apps.errorsOf(first).toStdString();
  EXPECT_EQ(apps.run(), 0);
  ASSERT_TRUE(apps.waitForActivations(first, 2));
  // Two activations in all: the screenshot's run made none.
  EXPECT_EQ(occurrences(apps.errorsOf(first), QString::fromLatin1(AppProcesses::kActivationLine)), 2);
  EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_P(ActivationTest, TwoStartsAtTheSameInstantLeaveOneRunningThatTheOtherActivated) {
  QProcess& one = apps.start();
  QProcess& other = apps.start();
  ASSERT_TRUE(runEventsUntil([&] { return one.state() == QProcess::NotRunning || other.state() == QProcess::NotRunning; },
                             std::chrono::seconds(120)));
  QProcess& ended = one.state() == QProcess::NotRunning ? one : other;
  QProcess& running = &ended == &one ? other : one;
  EXPECT_EQ(ended.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(ended.exitCode(), 0) << apps.errorsOf(ended).toStdString();
  EXPECT_TRUE(apps.waitForActivations(running, 1)) << apps.errorsOf(running).toStdString();
  EXPECT_EQ(running.state(), QProcess::Running);
}

// The startup notification a launcher gave the later start reaches the running
// window, which raises itself with it (the console line says what it got).
TEST_P(ActivationTest, ALaterStartHandsItsLaunchOnToTheRunningOne) {
  QProcess& first = apps.start();
  ASSERT_TRUE(waitUntilClaimed()) << apps.errorsOf(first).toStdString();

  apps.environment.insert(QStringLiteral("DESKTOP_STARTUP_ID"), QStringLiteral("launcher-7-host-tempello-0_TIME1234"));
  apps.environment.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QStringLiteral("token-42"));
  EXPECT_EQ(apps.run(), 0);
  ASSERT_TRUE(apps.waitForActivations(first, 1)) << apps.errorsOf(first).toStdString();
  EXPECT_TRUE(apps.errorsOf(first).contains(QString::fromLatin1(AppProcesses::kActivationLine) +
                                            QStringLiteral(" (startup id launcher-7-host-tempello-0_TIME1234, "
                                                           "activation token token-42)\n")))
      << apps.errorsOf(first).toStdString();

  // A start that was given none hands none on.
  apps.environment.remove(QStringLiteral("DESKTOP_STARTUP_ID"));
  apps.environment.remove(QStringLiteral("XDG_ACTIVATION_TOKEN"));
  EXPECT_EQ(apps.run(), 0);
  ASSERT_TRUE(apps.waitForActivations(first, 2));
  EXPECT_EQ(occurrences(apps.errorsOf(first), QString::fromLatin1(AppProcesses::kActivationLine) + QStringLiteral("\n")), 1)
      << apps.errorsOf(first).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Ways, ActivationTest, ::testing::Values(Way::SessionBus, Way::Socket),
                         [](const auto& way) { return way.param == Way::SessionBus ? "SessionBus" : "Socket"; });

// A desktop launcher activates a D-Bus activatable application itself, with
// the token in the call's platform data.
TEST(BusActivationTest, ALaunchersActivateCallBringsItsTokenToTheWindow) {
  AppProcesses apps;
  PrivateSessionBus bus;
  ASSERT_TRUE(bus.isRunning());
  apps.environment = bus.environmentFor(apps.environment);
  QProcess& app = apps.start();
  {
    QDBusConnection launcher = QDBusConnection::connectToBus(bus.address(), QStringLiteral("launcher"));
    const QString name = QString::fromLatin1(shell::SingleInstance::kBusName);
    ASSERT_TRUE(runEventsUntil([&] { return launcher.interface()->isServiceRegistered(name).value(); }));
    QDBusMessage call = QDBusMessage::createMethodCall(name, QString::fromLatin1(shell::SingleInstance::kObjectPath),
                                                       QString::fromLatin1(shell::SingleInstance::kInterface),
                                                       QStringLiteral("Activate"));
    call << QVariantMap{{QStringLiteral("activation-token"), QStringLiteral("from-the-launcher")}};
    const QDBusMessage answer = launcher.call(call, QDBus::Block, 60'000);
    EXPECT_EQ(answer.type(), QDBusMessage::ReplyMessage) << answer.errorMessage().toStdString();
  }
  QDBusConnection::disconnectFromBus(QStringLiteral("launcher"));
  ASSERT_TRUE(apps.waitForActivations(app, 1)) << apps.errorsOf(app).toStdString();
  EXPECT_TRUE(apps.errorsOf(app).contains(QStringLiteral("(activation token from-the-launcher)")))
      << apps.errorsOf(app).toStdString();
}

TEST(SocketActivationTest, TheSocketAndLockOfAKilledInstanceAreTakenOver) {
  AppProcesses apps;
  apps.environment = withoutSessionBus(apps.environment, apps.home());
  QProcess& killed = apps.start();
  ASSERT_TRUE(runEventsUntil([&] { return QFile::exists(apps.socketFile()); }));
  const qint64 killedId = killed.processId();
  killed.kill();
  ASSERT_TRUE(killed.waitForFinished(30'000));
  // Killed, it removed neither its socket nor its lock.
  ASSERT_TRUE(QFile::exists(apps.socketFile()));
  ASSERT_EQ(apps.lockOwner(), killedId);

  QProcess& next = apps.start();
  const qint64 nextId = next.processId();
  ASSERT_TRUE(runEventsUntil([&] { return apps.lockOwner() == nextId; })) << apps.errorsOf(next).toStdString();
  EXPECT_EQ(apps.run(), 0);
  EXPECT_TRUE(apps.waitForActivations(next, 1)) << apps.errorsOf(next).toStdString();
  EXPECT_EQ(next.state(), QProcess::Running);
}

}  // namespace
}  // namespace tempello::testing
