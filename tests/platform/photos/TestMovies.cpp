#include "tests/platform/photos/TestMovies.h"

#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

#include <cstdlib>

namespace tempello::photos::testing {

namespace fs = std::filesystem;

namespace {

bool runFfmpeg(const QStringList& arguments) {
  QProcess ffmpeg;
  ffmpeg.start("ffmpeg", QStringList{"-hide_banner", "-loglevel", "error", "-y"} + arguments);
  if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
    ADD_FAILURE() << "ffmpeg failed: " << ffmpeg.readAllStandardError().toStdString();
    return false;
  }
  return true;
}

QString text(const fs::path& file) { return QString::fromStdString(file.string()); }

struct MadeMovies {
  fs::path stripes;
  fs::path stripesTurned;
  fs::path stripesDated;
  fs::path patternIndexFirst;
};

MadeMovies makeMovies() {
  const fs::path folder = fs::path(std::getenv("TEMPELLO_HOME")) / "test-movies";
  fs::create_directories(folder);
  MadeMovies made{folder / "stripes.MOV", folder / "turned.MOV", folder / "dated.MOV", folder / "pattern.MOV"};
  const QString thirds =
      "color=c=red:s=32x32:r=30[a];color=c=lime:s=32x32:r=30[b];color=c=blue:s=32x32:r=30[c];"
      "[a][b][c]hstack=inputs=3[out0]";
  runFfmpeg({"-f", "lavfi", "-i", thirds, "-frames:v", "6", "-c:v", "libx265", "-preset", "ultrafast",
             "-x265-params", "log-level=none", "-pix_fmt", "yuv420p", "-tag:v", "hvc1", text(made.stripes)});
  // "rotate" writes the track transform; 90 is a quarter turn counterclockwise.
  runFfmpeg({"-i", text(made.stripes), "-c", "copy", "-metadata:s:v:0", "rotate=90", text(made.stripesTurned)});
  runFfmpeg({"-i", text(made.stripes), "-c", "copy", "-metadata", "creation_time=2021-04-05T06:07:08Z",
             text(made.stripesDated)});
  runFfmpeg({"-f", "lavfi", "-i", "testsrc=s=96x128:r=30", "-t", "2", "-c:v", "libx265", "-preset", "ultrafast",
             "-x265-params", "log-level=none", "-pix_fmt", "yuv420p", "-tag:v", "hvc1", "-movflags", "faststart",
             text(made.patternIndexFirst)});
  return made;
}

}  // namespace

void copyTestMovie(TestMovie movie, const fs::path& file) {
  static const MadeMovies made = makeMovies();
  const fs::path& source = movie == TestMovie::stripes         ? made.stripes
                           : movie == TestMovie::stripesTurned ? made.stripesTurned
                           : movie == TestMovie::stripesDated  ? made.stripesDated
                                                               : made.patternIndexFirst;
  fs::copy_file(source, file, fs::copy_options::overwrite_existing);
}

}  // namespace tempello::photos::testing
