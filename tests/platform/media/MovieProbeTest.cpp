/*
 * Checks what probeMovie() and decodeFirstFrame() report about movies whose properties are known
 * in advance. The fixture encodes a small movie into a temporary folder, and the expected values
 * follow from the ffmpeg arguments given there. The rotation tests then overwrite the track's
 * matrix in the finished file, so the encoded pictures stay the same while the transform changes.
 * Input that is no movie must give an empty result.
 */
#include "platform/media/MovieProbe.h"

#include "tests/platform/media/ExternalTools.h"
#include "tests/platform/media/TrackMatrix.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>

namespace tempello::media {
namespace {

namespace fs = std::filesystem;
using testing::runFfmpeg;

// Five 64 x 96 frames made by the ffmpeg command line, white above black, so
// that the reader is checked against an encoder other than ours.
class MediaProbe : public ::testing::Test {
 protected:
  // The metadata options go just before the file name because ffmpeg applies output options to the
  // next output file named.
  fs::path makeMovie(const QString& name, const QStringList& metadata = {}) {
    const fs::path file = fs::path(folder_.path().toStdString()) / name.toStdString();
    const QByteArray made = runFfmpeg(QStringList{"-f", "lavfi", "-i",
                                    "color=c=black:s=64x96:r=30,drawbox=x=0:y=0:w=64:h=48:color=white:t=fill",
                                    "-frames:v", "5", "-c:v", "libx265", "-x265-params", "log-level=error",
                                    "-pix_fmt", "yuv420p", "-colorspace", "bt709", "-color_primaries", "bt709",
                                    "-color_trc", "bt709", "-color_range", "tv", "-tag:v", "hvc1"} +
                                   metadata + QStringList{QString::fromStdString(file.string())});
    // Not an ASSERT, which needs a void function: the path is returned even when ffmpeg fails, and
    // the caller's own assertions stop the test.
    EXPECT_EQ(made, "");
    return file;
  }

  // GoogleTest builds a new fixture for each test, so two tests can both use turned.mov.
  QTemporaryDir folder_;
};

TEST_F(MediaProbe, ReadsStreamFramesAndColourTags) {
  const auto info = probeMovie(makeMovie("plain.mov"));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->codecName, "hevc");
  EXPECT_EQ(info->codecTag, "hvc1");
  EXPECT_NE(info->formatName.find("mov"), std::string::npos);
  EXPECT_EQ(info->width, 64);
  EXPECT_EQ(info->height, 96);
  EXPECT_EQ(info->frameCount, 5);
  ASSERT_EQ(info->frameTimes.size(), 5u);
  for (std::size_t i = 0; i < info->frameTimes.size(); ++i) EXPECT_NEAR(info->frameTimes[i], i / 30.0, 1e-6);
  // The duration includes the last frame's own time: it starts at 4/30 s and the movie ends at
  // 5/30 s.
  EXPECT_NEAR(info->durationSeconds, 5 / 30.0, 1e-6);
  EXPECT_EQ(info->rotationDegrees, 0);
  EXPECT_EQ(info->colorMatrix, "bt709");
  EXPECT_EQ(info->colorRange, "tv");
  EXPECT_EQ(info->colorPrimaries, "bt709");
  EXPECT_EQ(info->colorTransfer, "bt709");
}

// A track transform turning by θ (a = cos θ, b = sin θ) turns the picture θ
// clockwise on a screen whose y axis points down.
TEST_F(MediaProbe, RotationIsTheAngleOfTheTrackTransform) {
  const fs::path file = makeMovie("turned.mov");
  for (double degrees : {0.0, 90.0, -90.0, 180.0}) {
    SCOPED_TRACE(degrees);
    ASSERT_TRUE(testing::overwriteTrackRotation(file, degrees * std::numbers::pi / 180));
    const auto info = probeMovie(file);
    ASSERT_TRUE(info);
    // The sign counts: a turn of -90 must not come back as 270.
    EXPECT_EQ(info->rotationDegrees, degrees);
  }
}

TEST_F(MediaProbe, DecodesTheFirstFrameUnrotatedAndTopRowFirst) {
  const fs::path file = makeMovie("turned.mov");
  ASSERT_TRUE(testing::overwriteTrackRotation(file, std::numbers::pi / 2));
  const QImage image = decodeFirstFrame(file);
  ASSERT_FALSE(image.isNull());
  // Had the quarter turn been applied, the size would be 96 x 64.
  EXPECT_EQ(image.size(), QSize(64, 96));
  // White fills rows 0 to 47, so rows 10 and 85 lie far from the edge, where lossy coding blurs;
  // the limits 250 and 5 leave room for rounding.
  const QRgb top = image.pixel(32, 10);
  const QRgb bottom = image.pixel(32, 85);
  for (int channel : {qRed(top), qGreen(top), qBlue(top)}) EXPECT_GE(channel, 250);
  for (int channel : {qRed(bottom), qGreen(bottom), qBlue(bottom)}) EXPECT_LE(channel, 5);
}

TEST_F(MediaProbe, ReadsTheCreationTimeInUtc) {
  using namespace std::chrono;
  const struct {
    const char* written;  // none: no creation time
    std::optional<system_clock::time_point> expected;
  } cases[] = {{"2024-12-31T23:59:07Z", sys_days{year{2024} / 12 / 31} + hours(23) + minutes(59) + seconds(7)},
               {"2001-02-03T04:05:06.000000Z", sys_days{year{2001} / 2 / 3} + hours(4) + minutes(5) + seconds(6)},
               {nullptr, std::nullopt}};
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written ? c.written : "none");
    const QStringList metadata =
        c.written ? QStringList{"-metadata", QString("creation_time=") + c.written} : QStringList{};
    const auto info = probeMovie(makeMovie(QString("dated-%1.mov").arg(++number), metadata));
    ASSERT_TRUE(info);
    // Compares optionals, so a movie without the tag must give nullopt, not a default date.
    EXPECT_EQ(info->creationTime, c.expected);
  }
}

TEST_F(MediaProbe, FilesThatAreNotMoviesGiveNothing) {
  const fs::path text = fs::path(folder_.path().toStdString()) / "notes.mov";
  // The temporary stream closes at the end of this statement, so the text is on file before the
  // probe.
  std::ofstream(text) << "not a movie";
  for (const fs::path& file : {text, fs::path(folder_.path().toStdString()) / "missing.mov"}) {
    SCOPED_TRACE(file.string());
    EXPECT_FALSE(probeMovie(file));
    EXPECT_TRUE(decodeFirstFrame(file).isNull());
  }
}

}  // namespace
}  // namespace tempello::media
