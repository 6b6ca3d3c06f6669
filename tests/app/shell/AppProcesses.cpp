#include "tests/app/shell/AppProcesses.h"

#include "tests/support/EventLoop.h"

#include <QFile>

namespace tempello::testing {

AppProcesses::AppProcesses() : environment(QProcessEnvironment::systemEnvironment()) {
  environment.insert(QStringLiteral("TEMPELLO_HOME"), home_.path());
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
}

AppProcesses::~AppProcesses() {
  for (auto& process : processes_) {
    if (process->state() == QProcess::NotRunning) continue;
    process->kill();
    process->waitForFinished(10'000);
  }
}

QProcess& AppProcesses::start(const QString& program, const QStringList& arguments) {
  auto& process = processes_.emplace_back(std::make_unique<QProcess>());
  errors_.emplace_back();
  process->setProcessEnvironment(environment);
  process->start(QStringLiteral(TEMPELLO_BIN_DIR "/") + program, arguments);
  process->waitForStarted(30'000);
  return *process;
}

int AppProcesses::run(const QString& program, const QStringList& arguments) {
  QProcess& process = start(program, arguments);
  if (!process.waitForFinished(120'000)) return -1;
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QString AppProcesses::errorsOf(QProcess& process) {
  for (std::size_t i = 0; i < processes_.size(); ++i) {
    if (processes_[i].get() == &process) return errors_[i] += QString::fromLocal8Bit(process.readAllStandardError());
  }
  return {};
}

bool AppProcesses::waitForActivations(QProcess& process, int times) {
  return runEventsUntil([&] { return occurrences(errorsOf(process), QString::fromLatin1(kActivationLine)) >= times; },
                        std::chrono::seconds(60));
}

QString AppProcesses::socketFile() const { return home_.filePath(QStringLiteral("runtime/tempello.socket")); }

QString AppProcesses::lockFile() const { return home_.filePath(QStringLiteral("runtime/tempello.lock")); }

qint64 AppProcesses::lockOwner() const {
  QFile lock(lockFile());
  if (!lock.open(QIODevice::ReadOnly)) return 0;
  return lock.readLine().trimmed().toLongLong();
}

int occurrences(const QString& text, const QString& part) { return static_cast<int>(text.count(part)); }

}  // namespace tempello::testing
