/*
 * Measures movie writing and checks the result against its source frames. writeMovie drives a
 * MovieWriter and reports wall and processor time, while writeRawFrames dumps the same frames for
 * ffmpeg to compare with. The quality functions share one ffmpeg call and differ in the filter
 * they name and the line they pick out of its report. Process figures come from the kernel and
 * cover this process alone, so ffmpeg and BusyCore's loop do not count in them.
 */
#include "bench/media/BenchTools.h"

#include "platform/base/Log.h"

#include <QProcess>
#include <QRegularExpression>
#include <chrono>
#include <fstream>
#include <future>
#include <sstream>
#include <csignal>
#include <sys/resource.h>
#include <thread>

namespace tempello::bench {

namespace {

// The kernel gives these fields in kB: "VmRSS: 20480 kB" yields 20. A field that is not found
// yields 0.
double statusFieldMiB(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // The colon is part of the match so that a longer field name with the same beginning is not
    // taken.
    if (line.rfind(field + ":", 0) == 0) {
      std::istringstream values(line.substr(field.size() + 1));
      double kib = 0;
      values >> kib;
      return kib / 1024;
    }
  }
  return 0;
}

}  // namespace

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Joins whole seconds and microseconds: 1 s and 250000 us give 1.25.
  const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double residentMiB() { return statusFieldMiB("VmRSS"); }
double peakResidentMiB() { return statusFieldMiB("VmHWM"); }

void writeRawFrames(const std::vector<imaging::PixelBufferPtr>& frames, const std::filesystem::path& file) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  for (const auto& frame : frames) {
    for (int y = 0; y < frame->height(); ++y) {
      // Written row by row because rows may be padded in memory, while the raw format has no room
      // for gaps: a width of 100 gives exactly 400 bytes.
      out.write(reinterpret_cast<const char*>(frame->row(y)), static_cast<std::streamsize>(frame->width()) * 4);
    }
  }
}

WriteRun writeMovie(const std::filesystem::path& file, const media::MovieSettings& settings,
                    const std::vector<imaging::PixelBufferPtr>& frames, int count,
                    const std::function<void(int)>& afterAppend) {
  media::MovieWriter writer(file, settings);
  if (!writer.startWriting()) return {0, 0, false, writer.errorMessage()};
  const auto start = std::chrono::steady_clock::now();
  const double cpuAtStart = cpuSeconds();
  for (int i = 0; i < count; ++i) {
    while (!writer.isReadyForMoreMediaData()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The frames are reused in a cycle: with 3 frames and a count of 5 the order is 0, 1, 2, 0, 1.
    // The list must not be empty when count is above 0, as the remainder would divide by zero.
    writer.append(frames[static_cast<std::size_t>(i) % frames.size()], i);
    if (afterAppend) afterAppend(i);
  }
  std::promise<WriteRun> done;
  writer.finishWriting([&](bool success, const std::string& error) {
    // Both clocks are read inside the callback, so the time for this thread to wake up is not
    // added.
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    done.set_value({elapsed.count(), cpuSeconds() - cpuAtStart, success, error});
  });
  // Keeps the writer and the promise alive until the callback has delivered its result.
  return done.get_future().get();
}

double timedRun(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  const auto start = std::chrono::steady_clock::now();
  process.start(program, arguments);
  // No time limit, as encodes can be long. The exit status is checked before the code, because the
  // code means nothing after a crash.
  if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    logLine(program.toStdString() + " failed");
    return -1;
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  return elapsed.count();
}

namespace {

// Runs ffmpeg comparing the movie with the raw frames through `filter` and
// returns its report (standard error).
QString compareWithFfmpeg(const std::filesystem::path& movie, const std::filesystem::path& rawFrames, int width,
                          int height, const char* filter) {
  QProcess process;
  // Raw video has no header, so the size, pixel format and rate must be given before its input.
  // The log level stays at its default because ffmpeg prints the summary as information, which a
  // quieter level would drop.
  process.start("ffmpeg", {"-hide_banner", "-nostats", "-i", QString::fromStdString(movie.string()), "-f", "rawvideo",
                           "-pix_fmt", "bgra", "-s", QString("%1x%2").arg(width).arg(height), "-r", "30", "-i",
                           QString::fromStdString(rawFrames.string()), "-lavfi",
                           QString("[1:v]scale=out_color_matrix=bt709:out_range=tv,format=yuv420p[reference];"
                                   "[0:v][reference]") + filter,
                           "-f", "null", "-"});
  // The exit code is not examined here: a failed run leaves a report without the summary line,
  // which the callers turn into -1.
  process.waitForFinished(-1);
  return QString::fromUtf8(process.readAllStandardError());
}

}  // namespace

double ssimAll(const std::filesystem::path& movie, const std::filesystem::path& rawFrames, int width, int height) {
  const QString report = compareWithFfmpeg(movie, rawFrames, width, height, "ssim");
  const QRegularExpressionMatch match =
      QRegularExpression(R"(SSIM (Y:[0-9.]+).*(U:[0-9.]+).*(V:[0-9.]+).*All:([0-9.]+))").match(report);
  if (!match.hasMatch()) return -1;
  logLine(movie.filename().string() + " SSIM " + match.captured(1).toStdString() + " " +
          match.captured(2).toStdString() + " " + match.captured(3).toStdString());
  return match.captured(4).toDouble();
}

BusyCore::BusyCore() {
  // Detached, so the loop does not depend on a QProcess object and runs until the destructor kills
  // it by its process id.
  QProcess::startDetached("sh", {"-c", "while :; do :; done"}, {}, &pid_);
}

BusyCore::~BusyCore() {
  // Zero or a negative number would make kill() address a group of processes instead of one.
  if (pid_ > 0) ::kill(static_cast<pid_t>(pid_), SIGKILL);
}

double lumaPsnr(const std::filesystem::path& movie, const std::filesystem::path& rawFrames, int width, int height) {
  const QString report = compareWithFfmpeg(movie, rawFrames, width, height, "psnr");
  // Takes the luma figure alone: "PSNR y:41.2 u:44.0" gives 41.2.
  const QRegularExpressionMatch match = QRegularExpression(R"(PSNR y:([0-9.]+))").match(report);
  return match.hasMatch() ? match.captured(1).toDouble() : -1;
}

}  // namespace tempello::bench
