#include "tests/platform/media/ExternalTools.h"

#include <QProcess>

namespace tempello::media::testing {

namespace {

QString run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, QStringList{"-hide_banner", "-loglevel", "error"} + arguments);
  if (!process.waitForFinished(60000)) return "failed: " + program + " did not finish";
  const QString output = QString::fromUtf8(process.readAllStandardOutput());
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    return "failed: " + program + ": " + QString::fromUtf8(process.readAllStandardError());
  }
  return output;
}

}  // namespace

QString runFfmpeg(const QStringList& arguments) { return run("ffmpeg", arguments); }
QString runFfprobe(const QStringList& arguments) { return run("ffprobe", arguments); }

}  // namespace tempello::media::testing
