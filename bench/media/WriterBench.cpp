// Measures MovieWriter on a textured time-lapse scene (LandscapeFrames):
//   media_writer_bench compare [frames] [rounds] [quality]   ours against the ffmpeg command line, 3024 x 4032
//   media_writer_bench levels [frames] [full|cine] [busy] [preset:crf ...]
//       frames a second, bytes a frame and SSIM per quality level (or per
//       preset:crf given), at 3024 x 4032 or 2016 x 3840; busy = 1 keeps
//       another process spinning on one core meanwhile
//   media_writer_bench memory [frames] [early]   resident memory with a backlog far beyond the budget, and
//                                                after `early` and after `frames` frames
// See README.md for the figures measured on the development machine.
#include "bench/media/BenchTools.h"
#include "bench/media/LandscapeFrames.h"
#include "platform/base/Log.h"
#include "platform/media/PictureConverter.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <future>
#include <optional>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace tempello::bench {
namespace {

namespace fs = std::filesystem;

struct Size {
  int width, height;
};
constexpr Size kFullResolution{3024, 4032};
constexpr Size kCine4k{2016, 3840};

std::string format(const char* pattern, double a, double b = 0, double c = 0, double d = 0, double e = 0,
                   double f = 0) {
  char line[256];
  std::snprintf(line, sizeof line, pattern, a, b, c, d, e, f);
  return line;
}

std::vector<imaging::PixelBufferPtr> landscape(int count, Size size) {
  logLine("Generating " + std::to_string(count) + " frames of " + std::to_string(size.width) + " x " +
          std::to_string(size.height) + "...");
  const LandscapeFrames scene(size.width, size.height);
  std::vector<imaging::PixelBufferPtr> frames;
  for (int i = 0; i < count; ++i) frames.push_back(scene.frame(i));
  return frames;
}

double megabytes(const fs::path& file) { return static_cast<double>(fs::file_size(file)) / (1024 * 1024); }

QStringList rawInput(const fs::path& raw, const char* pixelFormat, Size size) {
  return {"-hide_banner", "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt", pixelFormat, "-s",
          QString("%1x%2").arg(size.width).arg(size.height), "-r", "30", "-i", QString::fromStdString(raw.string())};
}

// BGRA to BT.709 limited-range 4:2:0, as MovieWriter converts.
const QStringList kConversion{"-vf", "scale=out_color_matrix=bt709:out_range=tv", "-pix_fmt", "yuv420p"};

// The same encoder settings as MovieWriter (one frame thread), or with more
// frame threads to show what the writer's one costs.
QStringList hevcOutput(const fs::path& movie, const media::EncoderTuning& tuning, int frameThreads = 1) {
  return {"-c:v", "libx265", "-preset", QString::fromStdString(tuning.preset), "-crf", QString::number(tuning.crf),
          "-tune", "zerolatency", "-x265-params", QString("log-level=error:frame-threads=%1").arg(frameThreads),
          "-color_primaries", "bt709",
          "-color_trc", "bt709", "-colorspace", "bt709", "-color_range", "tv", "-tag:v", "hvc1", "-movflags",
          "+faststart", QString::fromStdString(movie.string())};
}

int compare(const fs::path& folder, int count, int rounds, media::EncoderQuality quality) {
  const Size size = kFullResolution;
  const auto frames = landscape(count, size);
  const fs::path raw = folder / "frames.bgra";
  writeRawFrames(frames, raw);
  const fs::path yuv = folder / "frames.yuv";  // for the encoder alone, converted beforehand
  if (timedRun("ffmpeg", rawInput(raw, "bgra", size) + kConversion + QStringList{"-f", "rawvideo", yuv.c_str()}) < 0) {
    return EXIT_FAILURE;
  }
  media::MovieSettings settings;
  settings.quality = quality;
  const media::EncoderTuning tuning = media::tuningOf(quality);
  const QStringList fromBgra = rawInput(raw, "bgra", size) + kConversion + hevcOutput(folder / "ffmpeg.mov", tuning);
  const QStringList fromYuv = rawInput(yuv, "yuv420p", size) + hevcOutput(folder / "ffmpeg-yuv.mov", tuning);
  const QStringList twoThreads = rawInput(yuv, "yuv420p", size) + hevcOutput(folder / "ffmpeg-ft2.mov", tuning, 2);
  logLine("ffmpeg " + fromBgra.join(' ').toStdString());
  logLine("ffmpeg " + fromYuv.join(' ').toStdString());
  logLine("ffmpeg " + twoThreads.join(' ').toStdString());
  // Taking turns, so that other work on the machine weighs on all alike; the
  // best round of each counts.
  double ours = 1e9, peer = 1e9, encoderAlone = 1e9, twoFrameThreads = 1e9;
  for (int round = 1; round <= rounds; ++round) {
    fs::remove(folder / "ours.MOV");
    const WriteRun run = writeMovie(folder / "ours.MOV", settings, frames, count);
    if (!run.success) {
      logLine("MovieWriter failed: " + run.error);
      return EXIT_FAILURE;
    }
    const double bgraSeconds = timedRun("ffmpeg", fromBgra);
    const double yuvSeconds = timedRun("ffmpeg", fromYuv);
    const double twoThreadSeconds = timedRun("ffmpeg", twoThreads);
    if (bgraSeconds < 0 || yuvSeconds < 0 || twoThreadSeconds < 0) return EXIT_FAILURE;
    logLine(format("round %.0f: MovieWriter %.2f s, ffmpeg from BGRA %.2f s, from 4:2:0 %.2f s, 2 frame threads %.2f s",
                   round, run.seconds, bgraSeconds, yuvSeconds, twoThreadSeconds));
    twoFrameThreads = std::min(twoFrameThreads, twoThreadSeconds);
    ours = std::min(ours, run.seconds);
    peer = std::min(peer, bgraSeconds);
    encoderAlone = std::min(encoderAlone, yuvSeconds);
  }
  logLine("HEVC 3024 x 4032, " + std::to_string(count) + " frames, " + std::string(media::qualityName(quality)) +
          " (" + tuning.preset + ", crf " + std::to_string(tuning.crf) + "), best of " + std::to_string(rounds) +
          " rounds");
  logLine("                               seconds  frames/s       MiB    SSIM");
  const auto row = [&](const char* name, double seconds, const fs::path& movie) {
    logLine(format(name, seconds, count / seconds, megabytes(movie), ssimAll(movie, raw, size.width, size.height)));
  };
  row("MovieWriter from BGRA         %8.2f  %8.2f  %8.2f  %6.4f", ours, folder / "ours.MOV");
  row("ffmpeg from BGRA              %8.2f  %8.2f  %8.2f  %6.4f", peer, folder / "ffmpeg.mov");
  row("ffmpeg from 4:2:0 (no conv.)  %8.2f  %8.2f  %8.2f  %6.4f", encoderAlone, folder / "ffmpeg-yuv.mov");
  row("  the same, 2 frame threads     %8.2f  %8.2f  %8.2f  %6.4f", twoFrameThreads, folder / "ffmpeg-ft2.mov");
  logLine(format("time MovieWriter / ffmpeg from BGRA   %6.3f", ours / peer));
  logLine(format("time MovieWriter / ffmpeg from 4:2:0  %6.3f", ours / encoderAlone));
  return EXIT_SUCCESS;
}

struct Candidate {
  std::string name;
  media::EncoderTuning tuning;
};

std::vector<Candidate> candidatesFrom(int argc, char** argv, int first) {
  std::vector<Candidate> candidates;
  for (int i = first; i < argc; ++i) {
    const char* colon = std::strchr(argv[i], ':');
    if (!colon) continue;
    candidates.push_back({argv[i], {std::string(argv[i], static_cast<std::size_t>(colon - argv[i])), std::atoi(colon + 1)}});
  }
  if (candidates.empty()) {
    for (auto quality : {media::EncoderQuality::fast, media::EncoderQuality::balanced, media::EncoderQuality::best}) {
      candidates.push_back({std::string(media::qualityName(quality)), media::tuningOf(quality)});
    }
  }
  return candidates;
}

// One movie per candidate; seconds run from the first append to the finished
// movie (the encoder is opened before), so they hold conversion, encoding,
// the synced fragments and the final rewrite.
int levels(const fs::path& folder, int count, Size size, bool busy, const std::vector<Candidate>& candidates) {
  const auto frames = landscape(count, size);
  const fs::path raw = folder / "frames.bgra";
  writeRawFrames(frames, raw);
  std::vector<WriteRun> runs;
  {
    std::optional<BusyCore> spinner;
    if (busy) spinner.emplace();
    for (const Candidate& candidate : candidates) {
      media::MovieSettings settings;
      settings.width = size.width;
      settings.height = size.height;
      settings.tuning = candidate.tuning;
      const WriteRun run = writeMovie(folder / (candidate.name + ".MOV"), settings, frames, count);
      if (!run.success) {
        logLine(candidate.name + ": " + run.error);
        return EXIT_FAILURE;
      }
      logLine(candidate.name + format(": %.2f frames/s", count / run.seconds));
      runs.push_back(run);
    }
  }
  logLine(std::to_string(count) + " frames of " + std::to_string(size.width) + " x " + std::to_string(size.height) +
          (busy ? ", another process spinning on one core" : ", no other process of ours"));
  logLine("level                preset     crf  frames/s  s/frame  CPU s/frame  KiB/frame    SSIM  PSNR-Y");
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const fs::path movie = folder / (candidates[i].name + ".MOV");
    const double kib = static_cast<double>(fs::file_size(movie)) / 1024 / count;
    std::string name = candidates[i].name;
    name.resize(20, ' ');
    std::string preset = candidates[i].tuning.preset;
    preset.resize(9, ' ');
    logLine(name + " " + preset +
            format(" %4.0f  %8.2f  %7.3f  %11.3f  %9.0f", candidates[i].tuning.crf, count / runs[i].seconds,
                   runs[i].seconds / count, runs[i].cpuSeconds / count, kib) +
            format("  %6.4f  %6.2f", ssimAll(movie, raw, size.width, size.height),
                   lumaPsnr(movie, raw, size.width, size.height)));
  }
  return EXIT_SUCCESS;
}

// A backlog far beyond the writer's memory budget: `count` frames appended as
// fast as they can be converted (the encoder takes about one a second), so
// that all but a few wait on disk in the frame journal; the resident memory
// after `early` and after `count` appends, the journal's bytes, and the peak
// once the movie is finished.
int memory(const fs::path& folder, int count, int early) {
  const auto frames = landscape(8, kFullResolution);
  media::MovieSettings settings;
  const double before = residentMiB();
  media::MovieWriter writer(folder / "long.MOV", settings);
  if (!writer.startWriting()) {
    logLine("MovieWriter failed: " + writer.errorMessage());
    return EXIT_FAILURE;
  }
  const double encoderOpen = residentMiB();
  const double picture = static_cast<double>(media::pictureBytes(settings.width, settings.height)) / (1024 * 1024);
  logLine(format("resident MiB: %.0f before the writer (8 frames of input held), %.0f with the encoder open", before,
                 encoderOpen));
  logLine(format("budget %.0f MiB = %.0f pictures of %.1f MiB in memory", static_cast<double>(settings.queueBudgetBytes >> 20),
                 static_cast<double>(media::queueCapacity(settings)), picture));
  double atEarly = 0, atEnd = 0;
  const auto start = std::chrono::steady_clock::now();
  for (std::int64_t i = 0; i < count; ++i) {
    if (!writer.append(frames[static_cast<std::size_t>(i) % frames.size()], i)) {
      logLine("frame " + std::to_string(i) + " refused: " + writer.errorMessage());
      return EXIT_FAILURE;
    }
    if (i + 1 == early) atEarly = residentMiB();
    if (i + 1 == count) atEnd = residentMiB();
  }
  const std::chrono::duration<double> appending = std::chrono::steady_clock::now() - start;
  logLine(format("%.0f frames appended in %.1f s, %.0f encoded meanwhile; journal %.0f MB so far", static_cast<double>(count),
                 appending.count(), static_cast<double>(writer.framesEncoded()),
                 static_cast<double>(writer.journalBytes()) / 1e6));
  std::promise<bool> finished;
  writer.finishWriting([&finished](bool success, const std::string&) { finished.set_value(success); });
  if (!finished.get_future().get()) return EXIT_FAILURE;
  logLine(format("after %4.0f appends: %7.1f MiB, the writer's share %7.1f MiB", early, atEarly, atEarly - before));
  logLine(format("after %4.0f appends: %7.1f MiB, the writer's share %7.1f MiB", count, atEnd, atEnd - before));
  logLine(format("peak %.0f MiB; journal %.0f MB written in all", peakResidentMiB(),
                 static_cast<double>(writer.journalBytes()) / 1e6));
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
  using namespace tempello::bench;
  if (mode == "compare") {
    const auto quality = argc > 4 ? tempello::media::qualityFromName(argv[4]) : tempello::media::EncoderQuality::balanced;
    if (!quality) tempello::fatal("unknown quality");
    return compare(where, number(2, 20), number(3, 3), *quality);
  }
  if (mode == "levels") {
    const Size size = argc > 3 && std::string(argv[3]) == "cine" ? kCine4k : kFullResolution;
    return levels(where, number(2, 10), size, number(4, 0) != 0, candidatesFrom(argc, argv, 5));
  }
  if (mode == "memory") return memory(where, number(2, 600), number(3, 60));
  tempello::logLine(
      "usage: media_writer_bench compare [frames] [rounds] [quality] | levels [frames] [full|cine] [busy] "
      "[preset:crf ...] | memory [frames] [early]");
  return EXIT_FAILURE;
}
