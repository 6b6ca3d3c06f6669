// Measures MovieWriter at the full 3024 x 4032 size:
//   media_writer_bench compare [frames] [rounds] [preset]  ours against the ffmpeg command line
//   media_writer_bench presets [frames] [rounds]    frames a second, size and PSNR per x265 preset
//   media_writer_bench memory [frames] [early]      resident memory after `early` and after `frames` frames
// See README.md for the figures measured on the development machine.
#include "bench/media/BenchTools.h"
#include "bench/media/LandscapeFrames.h"
#include "platform/base/Log.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace tempello::bench {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 3024;
constexpr int kHeight = 4032;

std::string format(const char* pattern, double a, double b = 0, double c = 0, double d = 0) {
  char line[256];
  std::snprintf(line, sizeof line, pattern, a, b, c, d);
  return line;
}

std::vector<imaging::PixelBufferPtr> landscape(int count) {
  const LandscapeFrames scene(kWidth, kHeight);
  std::vector<imaging::PixelBufferPtr> frames;
  for (int i = 0; i < count; ++i) frames.push_back(scene.frame(i));
  return frames;
}

double megabytes(const fs::path& file) { return static_cast<double>(fs::file_size(file)) / (1024 * 1024); }

QStringList rawInput(const fs::path& raw, const char* pixelFormat) {
  return {"-hide_banner", "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt", pixelFormat, "-s",
          QString("%1x%2").arg(kWidth).arg(kHeight), "-r", "30", "-i", QString::fromStdString(raw.string())};
}

// BGRA to BT.709 limited-range 4:2:0, as MovieWriter converts.
const QStringList kConversion{"-vf", "scale=out_color_matrix=bt709:out_range=tv", "-pix_fmt", "yuv420p"};

// The same encoder settings as MovieWriter.
QStringList hevcOutput(const fs::path& movie, const std::string& preset) {
  return {"-c:v", "libx265", "-preset", QString::fromStdString(preset), "-tune", "zerolatency", "-x265-params",
          "log-level=error:frame-threads=2", "-color_primaries", "bt709", "-color_trc", "bt709", "-colorspace",
          "bt709", "-color_range", "tv", "-tag:v", "hvc1", "-movflags", "+faststart",
          QString::fromStdString(movie.string())};
}

int compare(const fs::path& folder, int count, int rounds, const std::string& preset) {
  logLine("Generating " + std::to_string(count) + " frames of " + std::to_string(kWidth) + " x " +
          std::to_string(kHeight) + "...");
  const auto frames = landscape(count);
  const fs::path raw = folder / "frames.bgra";
  writeRawFrames(frames, raw);

  const fs::path yuv = folder / "frames.yuv";  // for the encoder alone, converted beforehand
  if (timedRun("ffmpeg", rawInput(raw, "bgra") + kConversion + QStringList{"-f", "rawvideo", yuv.c_str()}) < 0) {
    return EXIT_FAILURE;
  }
  media::MovieSettings settings;
  settings.encoderPreset = preset;
  const QStringList fromBgra = rawInput(raw, "bgra") + kConversion + hevcOutput(folder / "ffmpeg.mov", preset);
  const QStringList fromYuv = rawInput(yuv, "yuv420p") + hevcOutput(folder / "ffmpeg-yuv.mov", preset);
  logLine("ffmpeg " + fromBgra.join(' ').toStdString());
  logLine("ffmpeg " + fromYuv.join(' ').toStdString());
  // Taking turns, so that other work on the machine weighs on all alike; the
  // best round of each counts.
  double ours = 1e9, peer = 1e9, encoderAlone = 1e9;
  for (int round = 1; round <= rounds; ++round) {
    fs::remove(folder / "ours.MOV");
    const WriteRun run = writeMovie(folder / "ours.MOV", settings, frames, count);
    if (!run.success) {
      logLine("MovieWriter failed: " + run.error);
      return EXIT_FAILURE;
    }
    const double bgraSeconds = timedRun("ffmpeg", fromBgra);
    const double yuvSeconds = timedRun("ffmpeg", fromYuv);
    if (bgraSeconds < 0 || yuvSeconds < 0) return EXIT_FAILURE;
    logLine(format("round %.0f: MovieWriter %.2f s, ffmpeg from BGRA %.2f s, ffmpeg from 4:2:0 %.2f s", round,
                   run.seconds, bgraSeconds, yuvSeconds));
    ours = std::min(ours, run.seconds);
    peer = std::min(peer, bgraSeconds);
    encoderAlone = std::min(encoderAlone, yuvSeconds);
  }
  logLine("HEVC " + std::to_string(kWidth) + " x " + std::to_string(kHeight) + ", " + std::to_string(count) +
          " frames, preset " + preset + ", tune zerolatency, best of " + std::to_string(rounds) + " rounds");
  logLine("                               seconds  frames/s       MiB  PSNR-Y dB");
  const auto row = [&](const char* name, double seconds, const fs::path& movie) {
    logLine(format(name, seconds, count / seconds, megabytes(movie), lumaPsnr(movie, raw, kWidth, kHeight)));
  };
  row("MovieWriter from BGRA         %8.2f  %8.2f  %8.2f  %9.2f", ours, folder / "ours.MOV");
  row("ffmpeg from BGRA              %8.2f  %8.2f  %8.2f  %9.2f", peer, folder / "ffmpeg.mov");
  row("ffmpeg from 4:2:0 (no conv.)  %8.2f  %8.2f  %8.2f  %9.2f", encoderAlone, folder / "ffmpeg-yuv.mov");
  logLine(format("time MovieWriter / ffmpeg from BGRA   %6.3f", ours / peer));
  logLine(format("time MovieWriter / ffmpeg from 4:2:0  %6.3f", ours / encoderAlone));
  return EXIT_SUCCESS;
}

// Wall-clock frames a second are the best of `rounds` (other work on the
// machine only slows a run down), the presets taking turns within each round
// so that such work weighs on all alike. Processor seconds a frame count all
// threads together.
int presets(const fs::path& folder, int count, int rounds) {
  logLine("Generating " + std::to_string(count) + " frames...");
  const auto frames = landscape(count);
  const fs::path raw = folder / "frames.bgra";
  writeRawFrames(frames, raw);
  const std::vector<std::string> names{"ultrafast", "superfast", "veryfast", "faster", "fast", "medium"};
  std::vector<WriteRun> best(names.size(), WriteRun{1e9, 1e9, false, ""});
  for (int round = 1; round <= rounds; ++round) {
    std::string line = "round " + std::to_string(round) + ":";
    for (std::size_t i = 0; i < names.size(); ++i) {
      media::MovieSettings settings;
      settings.encoderPreset = names[i];
      const fs::path movie = folder / (names[i] + ".MOV");
      fs::remove(movie);
      const WriteRun run = writeMovie(movie, settings, frames, count);
      if (!run.success) {
        logLine(names[i] + ": " + run.error);
        return EXIT_FAILURE;
      }
      best[i].seconds = std::min(best[i].seconds, run.seconds);
      best[i].cpuSeconds = std::min(best[i].cpuSeconds, run.cpuSeconds);
      line += " " + names[i] + format(" %.2f", count / run.seconds);
    }
    logLine(line + " frames/s");
  }
  logLine(std::to_string(count) + " frames of " + std::to_string(kWidth) + " x " + std::to_string(kHeight) +
          ", tune zerolatency, best of " + std::to_string(rounds) + " rounds");
  logLine("preset        frames/s  CPU s/frame       MiB  PSNR-Y dB");
  for (std::size_t i = 0; i < names.size(); ++i) {
    const fs::path movie = folder / (names[i] + ".MOV");
    logLine(names[i] + std::string(12 - names[i].size(), ' ') +
            format("%10.2f  %11.3f  %8.2f  %9.2f", count / best[i].seconds, best[i].cpuSeconds / count,
                   megabytes(movie), lumaPsnr(movie, raw, kWidth, kHeight)));
  }
  return EXIT_SUCCESS;
}

int memory(const fs::path& folder, int count, int early) {
  const auto frames = landscape(8);
  const double before = residentMiB();
  double atEarly = 0, atEnd = 0;
  const WriteRun run = writeMovie(folder / "long.MOV", media::MovieSettings{}, frames, count, [&](int i) {
    if (i + 1 == early) atEarly = residentMiB();
    if (i + 1 == count) atEnd = residentMiB();
  });
  if (!run.success) {
    logLine("MovieWriter failed: " + run.error);
    return EXIT_FAILURE;
  }
  logLine(format("resident MiB: %.0f before the writer (8 frames of input held), peak %.0f", before,
                 peakResidentMiB()));
  logLine(format("after %4.0f frames: %7.1f MiB, the writer's share %7.1f MiB", early, atEarly, atEarly - before));
  logLine(format("after %4.0f frames: %7.1f MiB, the writer's share %7.1f MiB", count, atEnd, atEnd - before));
  logLine(format("growth of the writer's share: %+.1f %%  (%.2f frames/s overall)",
                 100 * ((atEnd - before) / (atEarly - before) - 1), count / run.seconds));
  return EXIT_SUCCESS;
}

}  // namespace
}  // namespace tempello::bench

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QTemporaryDir folder;
  if (!folder.isValid()) tempello::fatal("cannot create a temporary folder");
  const std::filesystem::path where = folder.path().toStdString();
  const std::string mode = argc > 1 ? argv[1] : "";
  const auto number = [&](int index, int fallback) { return argc > index ? std::atoi(argv[index]) : fallback; };
  if (mode == "compare") {
    return tempello::bench::compare(where, number(2, 20), number(3, 3),
                                    argc > 4 ? argv[4] : tempello::media::MovieSettings{}.encoderPreset);
  }
  if (mode == "presets") return tempello::bench::presets(where, number(2, 20), number(3, 2));
  if (mode == "memory") return tempello::bench::memory(where, number(2, 600), number(3, 60));
  tempello::logLine(
      "usage: media_writer_bench compare [frames] [rounds] [preset] | presets [frames] [rounds] | memory [frames] [early]");
  return EXIT_FAILURE;
}
