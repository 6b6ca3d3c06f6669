#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace tempello::testing {

// Starts the build's programs in one TEMPELLO_HOME with the offscreen platform,
// reads what they print, and ends those still running when it goes.
class AppProcesses {
 public:
  AppProcesses();
  ~AppProcesses();

  static constexpr char kActivationLine[] = "brought to the front by another start";

  QString home() const { return home_.path(); }
  // The environment the programs run in; tests point it at a bus or at none.
  QProcessEnvironment environment;

  // Starts `program` (from the build's bin folder) and returns it, running.
  QProcess& start(const QString& program = QStringLiteral("tempello"), const QStringList& arguments = {});
  // Runs `program` to its end; returns its exit status (-1 when it did not end).
  int run(const QString& program = QStringLiteral("tempello"), const QStringList& arguments = {});

  // Everything `process` wrote on standard error so far, read as it arrives.
  QString errorsOf(QProcess& process);
  // Waits until `process` printed the activation line `times` times in all.
  bool waitForActivations(QProcess& process, int times);

  // The runtime folder's socket and lock file (without a session bus).
  QString socketFile() const;
  QString lockFile() const;
  // The process id in the runtime folder's lock file, or 0.
  qint64 lockOwner() const;

 private:
  QTemporaryDir home_;
  std::vector<std::unique_ptr<QProcess>> processes_;
  std::vector<QString> errors_;
};

// How often `text` holds `part`.
int occurrences(const QString& text, const QString& part);

}  // namespace tempello::testing
