#include "tests/app/shell/PrivateSessionBus.h"

#include <QFile>

namespace tempello::testing {

PrivateSessionBus::PrivateSessionBus(QProcessEnvironment environment, const QString& serviceFolder) {
  if (!folder_.isValid()) return;
  const QString socket = folder_.filePath(QStringLiteral("bus"));
  const QString address = QStringLiteral("unix:path=") + socket;
  QFile config(folder_.filePath(QStringLiteral("session.conf")));
  if (!config.open(QIODevice::WriteOnly)) return;
  config.write(QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>%1</listen>
  %2
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)")
                   .arg(address, serviceFolder.isEmpty() ? QString() : QStringLiteral("<servicedir>%1</servicedir>").arg(serviceFolder))
                   .toUtf8());
  config.close();
  // The address is known before the daemon runs, so what it starts can be
  // given it; --print-address tells when it listens.
  address_ = address;
  daemon_.setProcessEnvironment(environmentFor(std::move(environment)));
  daemon_.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
  while (daemon_.waitForReadyRead(30'000)) {
    if (daemon_.canReadLine()) return;
  }
  address_.clear();
}

PrivateSessionBus::~PrivateSessionBus() {
  if (daemon_.state() == QProcess::NotRunning) return;
  daemon_.terminate();
  if (!daemon_.waitForFinished(10'000)) daemon_.kill();
}

QProcessEnvironment PrivateSessionBus::environmentFor(QProcessEnvironment environment) const {
  environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
  environment.remove(QStringLiteral("DISPLAY"));
  return environment;
}

QProcessEnvironment withoutSessionBus(QProcessEnvironment environment, const QString& folder) {
  environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + folder + QStringLiteral("/no-bus"));
  environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
  environment.remove(QStringLiteral("DISPLAY"));
  return environment;
}

}  // namespace tempello::testing
