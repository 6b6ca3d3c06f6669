// The tempello command line, run as a user runs it.
#include "platform/capture/v4l2/V4l2Discovery.h"
#include "platform/media/MovieProbe.h"
#include "tests/support/EventLoop.h"

#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <filesystem>

namespace tempello::cli {
namespace {

namespace fs = std::filesystem;

class CommandLineTest : public ::testing::Test {
 protected:
  // Starts tempello with its own TEMPELLO_HOME; standard error is read as it comes.
  void launch(QProcess& process, const QStringList& arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TEMPELLO_HOME", home.path());
    process.setProcessEnvironment(environment);
    process.start(TEMPELLO_BIN_DIR "/tempello", arguments);
    ASSERT_TRUE(process.waitForStarted());
  }

  struct Result {
    int exitCode;
    std::string out;
    std::string err;
  };

  Result run(const QStringList& arguments) {
    QProcess process;
    launch(process, arguments);
    EXPECT_TRUE(process.waitForFinished(120000));
    return {process.exitCode(), process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
  }

  // Waits until the process has written `text` to standard error.
  static bool waitForError(QProcess& process, std::string& seen, const std::string& text) {
    return tempello::testing::runEventsUntil([&] {
      process.waitForReadyRead(50);
      seen += process.readAllStandardError().toStdString();
      return seen.find(text) != std::string::npos || process.state() == QProcess::NotRunning;
    }) && seen.find(text) != std::string::npos;
  }

  fs::path libraryFolder() const { return fs::path(home.path().toStdString()) / "Videos" / "Tempello"; }
  // Every file under the run's home, whatever wrote it.
  std::vector<fs::path> filesUnderHome() const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(home.path().toStdString())) {
      if (!entry.is_directory()) found.push_back(entry.path());
    }
    return found;
  }
  std::size_t filesIn(const fs::path& folder) const {
    if (!fs::exists(folder)) return 0;
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
  }

  QTemporaryDir home;
};

TEST_F(CommandLineTest, BadFlagsAreRefusedWithStatusTwoAndNothingIsRecorded) {
  const QStringList cases[] = {
      {"capture", "--frames", "0"},
      {"capture", "--interval", "90s"},
      {"capture", "--format", "square"},
      {"capture", "--timer", "4"},
      {"capture", "--speed"},
      {"capture", "--orientation", "sideways"},
      {"record"},
      {"library", "erase"},
      {"--camera", "webcam"},
      {"--screenshot"},
      {"--fullscreen"},
  };
  for (const QStringList& arguments : cases) {
    const Result result = run(arguments);
    EXPECT_EQ(result.exitCode, 2) << arguments.join(' ').toStdString();
    // What is wrong, and where the help is; not the whole usage.
    EXPECT_NE(result.err.find(" for more information.\n"), std::string::npos) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 2) << result.err;
  }
  EXPECT_EQ(filesIn(libraryFolder()), 0u);
}

// A home below a regular file: nothing can be created there. The capture says
// why at once and ends; nothing waits for a movie that cannot come.
TEST_F(CommandLineTest, ACaptureThatCannotStartEndsAtOnceWithTheCause) {
  const QString blocker = home.filePath("a-file");
  QFile(blocker).open(QIODevice::WriteOnly);
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("TEMPELLO_HOME", blocker + "/home");
  process.setProcessEnvironment(environment);
  process.start(TEMPELLO_BIN_DIR "/tempello", {"capture", "--frames", "3"});
  ASSERT_TRUE(process.waitForFinished(60000));
  const std::string err = process.readAllStandardError().toStdString();
  EXPECT_EQ(process.exitCode(), 1) << err;
  EXPECT_NE(err.find("Movies cannot be written in"), std::string::npos) << err;
  EXPECT_NE(err.find("Not a directory"), std::string::npos) << err;
}

TEST_F(CommandLineTest, AnUnusableSceneFileIsRefusedWithAMessage) {
  const Result result = run({"capture", "--camera", "sim:" + home.filePath("missing.mp4")});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_NE(result.err.find("missing.mp4"), std::string::npos) << result.err;
}

// On a machine without a camera, as the test machines are.
TEST_F(CommandLineTest, WithoutARealCameraV4l2FailsAutoFallsBackAndTheListingSaysSo) {
  if (!tempello::capture::v4l2::discoverCaptureNodes().cameras.empty()) GTEST_SKIP() << "this machine has a camera";
  const Result real = run({"capture", "--camera", "v4l2", "--frames", "3"});
  EXPECT_EQ(real.exitCode, 1);
  EXPECT_NE(real.err.find("no V4L2 camera was found"), std::string::npos) << real.err;
  EXPECT_EQ(filesIn(libraryFolder()), 0u);

  const Result automatic = run({"capture", "--frames", "3", "--dry-run"});
  EXPECT_EQ(automatic.exitCode, 0) << automatic.err;
  EXPECT_NE(automatic.err.find("Camera: the simulated camera (no V4L2 camera was found)"), std::string::npos)
      << automatic.err;

  const Result listing = run({"cameras"});
  EXPECT_EQ(listing.exitCode, 0);
  EXPECT_NE(listing.out.find("No V4L2 camera was found."), std::string::npos) << listing.out;
  EXPECT_NE(listing.out.find("lens wide, formats: 1280x720 at 30 fps"), std::string::npos) << listing.out;
  EXPECT_EQ(run({"cameras", "--json"}).exitCode, 2);
}

TEST_F(CommandLineTest, ACaptureIsStoredInTheLibraryAndListed) {
  const Result result = run({"capture", "--frames", "3", "--interval", "0.5s", "--format", "cine4k"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const fs::path stored = result.out.substr(0, result.out.find('\n'));
  EXPECT_EQ(stored.parent_path(), libraryFolder());
  EXPECT_NE(result.err.find("3/3 frames"), std::string::npos) << result.err;

  const auto info = media::probeMovie(stored);
  ASSERT_TRUE(info) << stored;
  EXPECT_EQ(info->codecTag, "hvc1");
  EXPECT_EQ(info->width, 2016);
  EXPECT_EQ(info->height, 3840);
  EXPECT_EQ(info->frameCount, 3);

  const Result listing = run({"library", "list"});
  EXPECT_EQ(listing.exitCode, 0);
  EXPECT_NE(listing.out.find(stored.string()), std::string::npos) << listing.out;
  EXPECT_NE(listing.out.find("0:00"), std::string::npos) << listing.out;
}

TEST_F(CommandLineTest, CtrlCStopsCleanlyAndKeepsTheFramesSoFar) {
  QProcess process;
  launch(process, {"capture", "--frames", "600", "--format", "cine4k"});
  std::string seen;
  ASSERT_TRUE(waitForError(process, seen, "3/600 frames")) << seen;
  kill(static_cast<pid_t>(process.processId()), SIGINT);
  ASSERT_TRUE(process.waitForFinished(120000));
  seen += process.readAllStandardError().toStdString();
  EXPECT_EQ(process.exitCode(), 0) << seen;
  const std::string out = process.readAllStandardOutput().toStdString();
  const auto info = media::probeMovie(out.substr(0, out.find('\n')));
  ASSERT_TRUE(info) << out << seen;
  EXPECT_GE(info->frameCount, 3);
  EXPECT_LT(info->frameCount, 600);
}

// An instant at which a capture is killed: the run's extra flags, what it has
// said on standard error just before, and how many frames it had taken then.
struct KillInstant {
  const char* name;
  QStringList flags;
  std::string after;
  int framesTaken;
};

void PrintTo(const KillInstant& instant, std::ostream* out) { *out << instant.name; }

class KilledCaptureTest : public CommandLineTest, public ::testing::WithParamInterface<KillInstant> {};

// The largest "k/N frames" count in a capture's progress lines.
int lastCountShown(const std::string& progress) {
  int shown = 0;
  for (std::size_t at = progress.find(" frames"); at != std::string::npos; at = progress.find(" frames", at + 1)) {
    const std::size_t slash = progress.find_last_not_of("0123456789", at - 1);
    if (slash == std::string::npos || progress[slash] != '/' || slash + 1 == at) continue;
    const std::size_t start = progress.find_last_not_of("0123456789", slash - 1);
    if (start == std::string::npos || start + 1 >= slash) continue;
    shown = std::max(shown, std::stoi(progress.substr(start + 1, slash - start - 1)));
  }
  return shown;
}

// SIGKILL gives no chance to finish anything. The progress counts only frames
// on disk, so at the next start every killed capture is in the library, dated
// by its capture, with every frame it had shown as taken, also those shown in
// the instant before the kill.
TEST_P(KilledCaptureTest, KeepsEveryFrameShownAndIsStoredAtTheNextStart) {
  const KillInstant& instant = GetParam();
  const QDateTime launched = QDateTime::currentDateTime().addSecs(-1);
  QProcess process;
  launch(process, QStringList{"capture", "--format", "cine4k"} + instant.flags);
  std::string seen;
  ASSERT_TRUE(waitForError(process, seen, instant.after)) << seen;
  process.kill();
  process.waitForFinished();
  seen += process.readAllStandardError().toStdString();  // said before it died
  EXPECT_EQ(filesIn(libraryFolder()), 0u);

  const Result listing = run({"library", "list", "--json"});
  EXPECT_EQ(listing.exitCode, 0) << listing.err;
  const int mustKeep = lastCountShown(seen);
  EXPECT_GE(mustKeep, instant.framesTaken) << seen;
  // Recovery keeps no movie of fewer than 2 frames.
  if (mustKeep < 2 && filesIn(libraryFolder()) == 0) return;
  ASSERT_EQ(filesIn(libraryFolder()), 1u) << listing.err;
  const fs::path recovered = fs::directory_iterator(libraryFolder())->path();
  const auto info = media::probeMovie(recovered);
  ASSERT_TRUE(info);
  EXPECT_GE(info->frameCount, std::max(2, mustKeep)) << listing.err;
  // Listed with the capture's date, not the recovery's.
  const QJsonArray rows = QJsonDocument::fromJson(QByteArray::fromStdString(listing.out)).array();
  ASSERT_EQ(rows.size(), 1) << listing.out;
  const QDateTime listed = QDateTime::fromString(rows[0]["created"].toString(), Qt::ISODate);
  ASSERT_TRUE(listed.isValid()) << listing.out;
  EXPECT_GE(listed, launched) << listing.out;
  EXPECT_LE(listed, launched.addSecs(8)) << listing.out;
}

// A small file system of its own under the run's home, filled up while the
// capture runs; skipped where this process may not mount one.
class FullDiskTest : public CommandLineTest {
 protected:
  void SetUp() override {
    if (::mount("tempello-test", home.path().toLocal8Bit().constData(), "tmpfs", 0, "size=400m") != 0) {
      GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
    }
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) ::umount2(home.path().toLocal8Bit().constData(), MNT_DETACH);
  }
  fs::path filler() const { return fs::path(home.path().toStdString()) / "filler"; }
  // Takes every free byte of the file system.
  void fill() const {
    struct statvfs space {};
    ASSERT_EQ(::statvfs(home.path().toLocal8Bit().constData(), &space), 0);
    const int fd = ::open(filler().c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::posix_fallocate(fd, 0, static_cast<off_t>(space.f_bavail * space.f_frsize)), 0);
    ::close(fd);
  }

 private:
  bool mounted_ = false;
};

// The disk fills up mid-capture: the capture ends at once, says how many frames
// it kept, and once there is room again the next start stores exactly those.
TEST_F(FullDiskTest, EndsTheCaptureAndTheNextStartStoresTheFramesItSaidWereKept) {
  QProcess process;
  launch(process, {"capture", "--frames", "40", "--format", "cine4k"});
  std::string seen;
  ASSERT_TRUE(waitForError(process, seen, "3/40 frames")) << seen;
  fill();
  ASSERT_TRUE(process.waitForFinished(60000));
  seen += process.readAllStandardError().toStdString();
  EXPECT_EQ(process.exitCode(), 1) << seen;
  EXPECT_NE(seen.find("the disk is full"), std::string::npos) << seen;
  const std::size_t kept = seen.find("The ");
  const std::size_t written = seen.find(" frames written are kept in ", kept);
  ASSERT_NE(written, std::string::npos) << seen;
  const int said = std::stoi(seen.substr(seen.rfind("The ", written) + 4));
  EXPECT_GE(said, lastCountShown(seen)) << seen;
  EXPECT_LT(said, 40) << seen;

  fs::remove(filler());
  const Result listing = run({"library", "list"});
  EXPECT_EQ(listing.exitCode, 0) << listing.err;
  ASSERT_EQ(filesIn(libraryFolder()), 1u) << listing.err;
  const auto info = media::probeMovie(fs::directory_iterator(libraryFolder())->path());
  ASSERT_TRUE(info);
  EXPECT_EQ(info->frameCount, said) << seen << listing.err;
}

INSTANTIATE_TEST_SUITE_P(
    Instants, KilledCaptureTest,
    ::testing::Values(KillInstant{"selfTimer", {"--timer", "3"}, "Starting in 2", 0},
                      KillInstant{"firstFrame", {"--frames", "600"}, "1/600 frames", 1},
                      KillInstant{"secondFrame", {"--frames", "600"}, "2/600 frames", 2},
                      KillInstant{"firstSeconds", {"--frames", "600"}, "5/600 frames", 5},
                      KillInstant{"middle", {"--frames", "600"}, "14/600 frames", 14},
                      KillInstant{"finishing", {"--frames", "8"}, "Finishing the movie", 5}),
    [](const ::testing::TestParamInfo<KillInstant>& info) { return std::string(info.param.name); });

TEST_F(CommandLineTest, ManualValuesOutsideTheLensRangeAreRefusedBeforeAnythingIsWritten) {
  const std::pair<QStringList, std::string> cases[] = {
      {{"--iso", "5000"}, "--iso takes 8 to 3264 with the wide lens at fullRes (camera 4032x3024), not 5000"},
      {{"--lens", "tele", "--format", "cine4k", "--iso", "2500"},
       "--iso takes 5 to 2016 with the tele lens at cine4k (camera 3840x2160), not 2500"},
      {{"--shutter", "2s"}, "--shutter takes 1/71429 to 1s with the wide lens"},
      {{"--ev", "-9"}, "--ev takes -8.0 to +8.0 EV with the wide lens"},
      {{"--iso", "fast"}, "--iso takes an ISO value such as 400, or auto, not 'fast'"},
      {{"--wb", "12000"}, "--wb takes a colour temperature from 2500 to 9000 (kelvin)"},
  };
  for (const auto& [flags, message] : cases) {
    const Result result = run(QStringList{"capture", "--frames", "2"} + flags);
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_NE(result.err.find(message), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
  }
  EXPECT_THAT(filesUnderHome(), ::testing::IsEmpty());
}

TEST_F(CommandLineTest, ADryRunPrintsThePlanAndRecordsNothing) {
  const Result result = run({"capture", "--dry-run", "--frames", "60", "--interval", "2s", "--format", "cine4k",
                             "--iso", "1000", "--wb", "5550", "--focus", "0.5"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  for (const char* line : {"  frames         60, one every 2s\n", "  ISO            988\n",
                           "  white balance  5500K\n", "  focus          0.50\n", "CAPTURE  00:02:00\n",
                           "OUTPUT   00:00:02\n", "Movie    about "}) {
    EXPECT_NE(result.out.find(line), std::string::npos) << line << "\n" << result.out;
  }
  EXPECT_NE(result.err.find("--iso 1000 is not on the ISO wheel; using 988"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("--wb 5550 is not on the white-balance (100 K steps) wheel; using 5500K"),
            std::string::npos)
      << result.err;
  EXPECT_THAT(filesUnderHome(), ::testing::IsEmpty());
}

// Mean luma and blue over red of a picture, from every fourth pixel each way.
struct PictureTone {
  double luma = 0;
  double blueOverRed = 0;
};

PictureTone toneOf(const QImage& picture) {
  double luma = 0, red = 0, blue = 0;
  std::int64_t count = 0;
  for (int y = 0; y < picture.height(); y += 4) {
    for (int x = 0; x < picture.width(); x += 4) {
      const QRgb pixel = picture.pixel(x, y);
      luma += 0.299 * qRed(pixel) + 0.587 * qGreen(pixel) + 0.114 * qBlue(pixel);
      red += qRed(pixel);
      blue += qBlue(pixel);
      ++count;
    }
  }
  return {luma / static_cast<double>(count), blue / std::max(red, 1.0)};
}

// The manual values reach the movie from its first frame: a short capture
// each, at the smaller movie size and the quickest encoding.
TEST_F(CommandLineTest, ManualValuesShowInTheMovie) {
  auto firstFrame = [&](const QStringList& flags) {
    const Result result =
        run(QStringList{"capture", "--frames", "2", "--format", "cine4k", "--quality", "fast"} + flags);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find("Camera set by hand"), std::string::npos) << result.err;
    const QImage picture = media::decodeFirstFrame(result.out.substr(0, result.out.find('\n')));
    EXPECT_FALSE(picture.isNull()) << result.out << result.err;
    return picture.isNull() ? PictureTone{} : toneOf(picture);
  };
  // At 1/500 s, ISO 100 exposes a tenth of the scene's normal exposure, ISO 1600 more than it.
  const PictureTone low = firstFrame({"--iso", "100", "--shutter", "1/500"});
  const PictureTone high = firstFrame({"--iso", "1600", "--shutter", "1/500"});
  EXPECT_LT(low.luma * 3, high.luma) << low.luma << " " << high.luma;

  const PictureTone tungsten = firstFrame({"--wb", "2500"});
  const PictureTone shade = firstFrame({"--wb", "8000"});
  EXPECT_GT(tungsten.blueOverRed, 1.5 * shade.blueOverRed) << tungsten.blueOverRed << " " << shade.blueOverRed;
}

// Runs an ffmpeg tool on a file and returns what it printed.
std::string runTool(const QString& tool, const QStringList& arguments) {
  QProcess process;
  process.start(tool, arguments);
  EXPECT_TRUE(process.waitForFinished(60000)) << tool.toStdString();
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  return process.readAllStandardOutput().toStdString();
}

// A capture with the device turned is marked to turn back, and played as
// players play it (ffmpeg applies the display matrix unless told not to) its
// picture stands upright: the dusk sky above the dark road.
TEST_F(CommandLineTest, ATurnedCapturePlaysUpright) {
  struct Case {
    const char* orientation;
    const char* ffprobeRotation;  // counterclockwise, as ffprobe prints it
    double clockwise;             // as players turn the picture
    bool landscape;               // the picture as played
  };
  const Case cases[] = {
      {"portrait", "", 0, false},
      {"landscapeLeft", "90", -90, true},
      {"landscapeRight", "-90", 90, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orientation);
    const Result result = run({"capture", "--frames", "2", "--format", "cine4k", "--quality", "fast", "--orientation",
                               c.orientation});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const QString movie = QString::fromStdString(result.out.substr(0, result.out.find('\n')));

    std::string rotation = runTool("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                               "stream_side_data=rotation", "-of", "default=nw=1:nk=1", movie});
    rotation.erase(std::remove(rotation.begin(), rotation.end(), '\n'), rotation.end());
    EXPECT_EQ(rotation == "0" ? "" : rotation, c.ffprobeRotation);
    const auto info = media::probeMovie(movie.toStdString());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->rotationDegrees, c.clockwise);
    EXPECT_EQ(info->width, 2016);
    EXPECT_EQ(info->height, 3840);

    const QString frame = home.filePath(QString("%1.png").arg(c.orientation));
    runTool("ffmpeg", {"-v", "error", "-i", movie, "-frames:v", "1", "-vf", "scale=iw/8:ih/8", frame});
    const QImage played(frame);
    ASSERT_FALSE(played.isNull());
    EXPECT_EQ(played.width() > played.height(), c.landscape) << played.width() << "x" << played.height();
    const int quarter = played.height() / 4;
    const PictureTone top = toneOf(played.copy(0, 0, played.width(), quarter));
    const PictureTone bottom = toneOf(played.copy(0, played.height() - quarter, played.width(), quarter));
    EXPECT_GT(top.luma, bottom.luma + 10) << top.luma << " " << bottom.luma;
    EXPECT_GT(top.blueOverRed, bottom.blueOverRed) << top.blueOverRed << " " << bottom.blueOverRed;
  }
}

TEST_F(CommandLineTest, AScreenshotShowsTheCameraScreenWithItsLivePreview) {
  const QString file = home.filePath("camera.png");
  const Result result = run({"--screenshot", file});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const QImage picture(file);
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(picture.size(), QSize(393, 852));
  // The preview (under the 40-point top bar, 4:3) shows the scene, not the
  // red it has before its first frame; the bars keep the screen's colour.
  const QColor sky = picture.pixelColor(196, 60);
  EXPECT_FALSE(sky.red() > 200 && sky.green() < 50 && sky.blue() < 50) << sky.name().toStdString();
  EXPECT_LT(sky.red(), 120) << "the dusk sky is dark blue at the top";
  EXPECT_EQ(picture.pixelColor(5, 20), QColor(26, 26, 29));
}

TEST_F(CommandLineTest, AnEmptyLibrarySaysSo) {
  const Result result = run({"library", "list"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(result.err.find("The video library is empty."), std::string::npos);
}

}  // namespace
}  // namespace tempello::cli
