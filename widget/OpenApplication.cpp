#include "widget/OpenApplication.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QVariantMap>

#include <iostream>

namespace tempello::widget {

namespace {

// Long enough for the bus to start the application and for its window to come up.
constexpr int kActivationTimeoutMs = 25'000;

bool activateOverBus(const QDBusConnection& bus) {
  if (!bus.isConnected()) return false;
  QDBusMessage call =
      QDBusMessage::createMethodCall(QString::fromLatin1(kApplicationBusName), QString::fromLatin1(kApplicationObjectPath),
                                     QString::fromLatin1(kApplicationInterface), QStringLiteral("Activate"));
  call << QVariantMap();
  const QDBusMessage answer = bus.call(call, QDBus::Block, kActivationTimeoutMs);
  if (answer.type() == QDBusMessage::ReplyMessage) return true;
  std::cerr << "tempello-widget: the bus did not activate Tempello (" << answer.errorMessage().toStdString()
            << "); starting it directly" << std::endl;
  return false;
}

// The program installed beside this one, else the one on PATH.
QString applicationProgram() {
  const QFileInfo beside(QCoreApplication::applicationDirPath() + QStringLiteral("/tempello"));
  if (beside.isFile() && beside.isExecutable()) return beside.absoluteFilePath();
  return QStandardPaths::findExecutable(QStringLiteral("tempello"));
}

}  // namespace

OpenOutcome openTempello(const QDBusConnection& bus) {
  if (activateOverBus(bus)) return OpenOutcome::Activated;
  const QString program = applicationProgram();
  if (program.isEmpty()) {
    std::cerr << "tempello-widget: found no tempello program beside this one nor on PATH" << std::endl;
    return OpenOutcome::Failed;
  }
  // The program outlives this one, so it must not write into channels that
  // end with it (a closed pipe would end it with SIGPIPE).
  QProcess starter;
  starter.setProgram(program);
  starter.setStandardOutputFile(QProcess::nullDevice());
  starter.setStandardErrorFile(QProcess::nullDevice());
  if (!starter.startDetached()) {
    std::cerr << "tempello-widget: could not start " << program.toStdString() << std::endl;
    return OpenOutcome::Failed;
  }
  return OpenOutcome::Started;
}

}  // namespace tempello::widget
