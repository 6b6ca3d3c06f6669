/*
 * Runs a command-line tool to its end, one child process per call, and folds success and failure
 * into a single byte array.
 */
#include "tests/platform/media/ExternalTools.h"

#include <QProcess>

namespace tempello::media::testing {

namespace {

QByteArray run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, QStringList{"-hide_banner", "-loglevel", "error"} + arguments);
  // A program that could not be started ends up here too, since waitForFinished() returns false
  // for it.
  if (!process.waitForFinished(60000)) return "failed: " + program.toUtf8() + " did not finish";
  const QByteArray output = process.readAllStandardOutput();
  // The exit code means nothing after a crash, so the exit status is looked at first.
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    return "failed: " + program.toUtf8() + ": " + process.readAllStandardError();
  }
  return output;
}

}  // namespace

QByteArray runFfmpeg(const QStringList& arguments) { return run("ffmpeg", arguments); }
QByteArray runFfprobe(const QStringList& arguments) { return run("ffprobe", arguments); }

}  // namespace tempello::media::testing
