#include "platform/media/MovieWriter.h"

#include "platform/media/MovieProbe.h"
#include "tests/platform/media/ExternalTools.h"
#include "tests/platform/media/TestFrames.h"
#include "tests/platform/media/WriterFixture.h"
#include "tests/support/EventLoop.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <numeric>
#include <thread>

namespace tempello::media {
namespace {

namespace fs = std::filesystem;
using testing::ColourArea;
using testing::paintedFrame;

class MediaWriter : public testing::WriterFixture {};

std::vector<std::int64_t> range(std::int64_t count) {
  std::vector<std::int64_t> indices(static_cast<std::size_t>(count));
  std::iota(indices.begin(), indices.end(), 0);
  return indices;
}

TEST_F(MediaWriter, WritesAPlainHevcQuickTimeMovieAtThirtyFramesASecond) {
  const fs::path file = writeMovie("HV_one.MOV", smallSettings(), {testing::noiseFrame(64, 96, 1)}, range(31));
  EXPECT_EQ(file, folder() / "HV_one.MOV");
  const auto info = probeMovie(file);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->codecName, "hevc");
  EXPECT_EQ(info->codecTag, "hvc1");
  EXPECT_NE(info->formatName.find("mov"), std::string::npos);
  EXPECT_EQ(info->width, 64);
  EXPECT_EQ(info->height, 96);
  EXPECT_EQ(info->frameCount, 31);
  ASSERT_EQ(info->frameTimes.size(), 31u);
  for (std::size_t i = 0; i < 31; ++i) EXPECT_NEAR(info->frameTimes[i], i / 30.0, 1e-6) << i;
  EXPECT_NEAR(info->frameTimes.back(), 1.0, 1e-6);
  EXPECT_NEAR(info->durationSeconds, 31 / 30.0, 1e-6);

  // Plain, with the index in front: no fragments, "moov" before "mdat".
  const std::string bytes = testing::fileBytes(file);
  EXPECT_EQ(bytes.find("moof"), std::string::npos);
  EXPECT_LT(bytes.find("moov"), bytes.find("mdat"));
  EXPECT_TRUE(fs::exists(file));
  EXPECT_FALSE(fs::exists(fs::path(file.string() + ".writing")));
}

TEST_F(MediaWriter, ASkippedIndexLeavesAGap) {
  const fs::path file = writeMovie("gap.MOV", smallSettings(), {paintedFrame(64, 96, qRgb(90, 90, 90))}, {0, 1, 2, 5, 6});
  const auto info = probeMovie(file);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->frameCount, 5);
  const std::vector<double> expected{0, 1 / 30.0, 2 / 30.0, 5 / 30.0, 6 / 30.0};
  ASSERT_EQ(info->frameTimes.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(info->frameTimes[i], expected[i], 1e-6) << i;
}

// The recorder's transform angles for portrait, landscape-right (+π/2),
// landscape-left (-π/2) and upside down, as written, probed and shown by ffprobe
// (which counts counterclockwise).
TEST_F(MediaWriter, WritesTheTrackRotationAsADisplayMatrix) {
  const struct {
    int degrees;
    const char* ffprobeRotation;
  } cases[] = {{0, ""}, {90, "-90"}, {-90, "90"}, {180, "-180"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.degrees);
    const fs::path file = writeMovie("turned.MOV", smallSettings(c.degrees), {paintedFrame(64, 96, qRgb(9, 9, 9))}, {0, 1});
    const auto info = probeMovie(file);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->rotationDegrees, c.degrees);
    EXPECT_EQ(info->width, 64);  // the coded picture is not turned
    const QByteArray shown = testing::runFfprobe({"-select_streams", "v:0", "-show_entries", "stream_side_data=rotation",
                                                  "-of", "default=noprint_wrappers=1:nokey=1",
                                                  QString::fromStdString(file.string())});
    EXPECT_EQ(shown.trimmed(), c.ffprobeRotation);
  }
}

TEST_F(MediaWriter, TagsBt709LimitedRange) {
  const fs::path file = writeMovie("tags.MOV", smallSettings(), {paintedFrame(64, 96, qRgb(200, 100, 50))}, {0, 1});
  const auto info = probeMovie(file);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->colorMatrix, "bt709");
  EXPECT_EQ(info->colorRange, "tv");
  EXPECT_EQ(info->colorPrimaries, "bt709");
  EXPECT_EQ(info->colorTransfer, "bt709");
  const QByteArray shown = testing::runFfprobe({"-select_streams", "v:0", "-show_entries",
                                                "stream=color_space,color_range,color_primaries,color_transfer",
                                                "-of", "csv=p=0", QString::fromStdString(file.string())});
  EXPECT_EQ(shown.trimmed(), "tv,bt709,bt709,bt709");
}

// Flat areas of known colour come back within a few levels, top row first.
TEST_F(MediaWriter, DecodedColoursMatchTheAppendedOnes) {
  const std::vector<ColourArea> quadrants{{QRect(0, 0, 32, 48), qRgb(255, 0, 0)},
                                          {QRect(32, 0, 32, 48), qRgb(0, 255, 0)},
                                          {QRect(0, 48, 32, 48), qRgb(0, 0, 255)},
                                          {QRect(32, 48, 32, 48), qRgb(128, 128, 128)}};
  const fs::path file = writeMovie("colours.MOV", smallSettings(), {paintedFrame(64, 96, 0, quadrants)}, {0, 1});
  const QImage image = decodeFirstFrame(file);
  ASSERT_EQ(image.size(), QSize(64, 96));
  for (const ColourArea& quadrant : quadrants) {
    const QPoint centre = quadrant.area.center();
    SCOPED_TRACE(centre.x() * 1000 + centre.y());
    const QRgb decoded = image.pixel(centre);
    EXPECT_NEAR(qRed(decoded), qRed(quadrant.colour), 4);
    EXPECT_NEAR(qGreen(decoded), qGreen(quadrant.colour), 4);
    EXPECT_NEAR(qBlue(decoded), qBlue(quadrant.colour), 4);
  }
  // The luma of pure red tells the matrix: 16 + 219 x 0.2126 = 63 with BT.709,
  // 82 with BT.601.
  const QByteArray planes = testing::runFfmpeg({"-i", QString::fromStdString(file.string()), "-frames:v", "1", "-f",
                                                "rawvideo", "-pix_fmt", "yuv420p", "-"});
  ASSERT_EQ(planes.size(), 64 * 96 * 3 / 2);
  EXPECT_NEAR(static_cast<unsigned char>(planes[24 * 64 + 16]), 63, 2);
}

TEST_F(MediaWriter, ScalesBuffersOfAnotherSizeToTheMovieSize) {
  const QRgb white = qRgb(255, 255, 255), black = qRgb(0, 0, 0);
  const std::vector<imaging::PixelBufferPtr> frames{
      paintedFrame(256, 384, black, {{QRect(0, 0, 256, 192), white}}),
      paintedFrame(32, 48, black, {{QRect(0, 0, 32, 24), white}})};
  const fs::path file = writeMovie("scaled.MOV", smallSettings(), frames, {0, 1});
  const auto info = probeMovie(file);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->width, 64);
  EXPECT_EQ(info->height, 96);
  EXPECT_EQ(info->frameCount, 2);
  const QImage image = decodeFirstFrame(file);
  ASSERT_EQ(image.size(), QSize(64, 96));
  EXPECT_GE(qGreen(image.pixel(32, 20)), 250);
  EXPECT_LE(qGreen(image.pixel(32, 76)), 5);
}

TEST_F(MediaWriter, ATakenNameGetsANumberBeforeTheExtension) {
  std::ofstream(folder() / "HV_x.MOV") << "a kept backup copy";
  MovieWriter second(folder() / "HV_x.MOV", smallSettings());
  MovieWriter third(folder() / "HV_x.MOV", smallSettings());
  ASSERT_TRUE(second.startWriting()) << second.errorMessage();
  ASSERT_TRUE(third.startWriting()) << third.errorMessage();
  EXPECT_EQ(second.outputFile(), folder() / "HV_x-2.MOV");
  EXPECT_EQ(third.outputFile(), folder() / "HV_x-3.MOV");
  EXPECT_EQ(testing::fileBytes(folder() / "HV_x.MOV"), "a kept backup copy");
  for (MovieWriter* writer : {&second, &third}) {
    ASSERT_TRUE(writer->append(paintedFrame(64, 96, qRgb(1, 2, 3)), 0));
    EXPECT_TRUE(finish(*writer).success);
    EXPECT_EQ(probeMovie(writer->outputFile())->frameCount, 1);
  }
}

// The encoder is far slower than a hand-over, so appending without waiting
// fills the queue within a few frames; the refused frames are not in the movie.
TEST_F(MediaWriter, RefusesFramesWhileTheQueueIsFull) {
  MovieWriter writer(folder() / "busy.MOV", smallSettings());
  ASSERT_TRUE(writer.startWriting());
  const auto frame = testing::noiseFrame(64, 96, 3);
  std::vector<std::int64_t> accepted;
  std::int64_t index = 0;
  for (; index < 10000 && accepted.size() == static_cast<std::size_t>(index); ++index) {
    if (writer.append(frame, index)) accepted.push_back(index);
  }
  ASSERT_LT(accepted.size(), static_cast<std::size_t>(index)) << "no frame was refused";
  for (int more = 0; more < 3; ++more, ++index) {
    while (!writer.isReadyForMoreMediaData()) std::this_thread::yield();
    ASSERT_TRUE(writer.append(frame, index));
    accepted.push_back(index);
  }
  ASSERT_TRUE(finish(writer).success);
  const auto info = probeMovie(writer.outputFile());
  ASSERT_TRUE(info);
  ASSERT_EQ(info->frameTimes.size(), accepted.size());
  for (std::size_t i = 0; i < accepted.size(); ++i) EXPECT_NEAR(info->frameTimes[i], accepted[i] / 30.0, 1e-6);
}

TEST_F(MediaWriter, RefusesFramesOutsideWriting) {
  MovieWriter writer(folder() / "states.MOV", smallSettings());
  const auto frame = paintedFrame(64, 96, qRgb(5, 5, 5));
  EXPECT_FALSE(writer.isReadyForMoreMediaData());
  EXPECT_FALSE(writer.append(frame, 0));  // not started
  ASSERT_TRUE(writer.startWriting());
  EXPECT_FALSE(writer.append(nullptr, 0));
  ASSERT_TRUE(writer.append(frame, 4));
  EXPECT_FALSE(writer.append(frame, 4));  // times must increase
  EXPECT_FALSE(writer.append(frame, 3));
  ASSERT_TRUE(writer.append(frame, 5));
  EXPECT_TRUE(finish(writer).success);
  EXPECT_FALSE(writer.append(frame, 6));  // finished
  EXPECT_FALSE(writer.isReadyForMoreMediaData());
  EXPECT_EQ(writer.framesOnDisk(), 2);
}

TEST_F(MediaWriter, FailuresToStartAreValues) {
  std::ofstream(folder() / "plain-file") << "not a folder";
  MovieSettings oddSize = smallSettings();
  oddSize.width = 63;
  MovieSettings unknownPreset = smallSettings();
  unknownPreset.encoderPreset = "no-such-preset";
  const struct {
    const char* name;
    fs::path file;
    MovieSettings settings;
  } cases[] = {{"missing folder", folder() / "missing" / "HV.MOV", smallSettings()},
               {"file in the way", folder() / "plain-file" / "HV.MOV", smallSettings()},
               {"odd size", folder() / "odd.MOV", oddSize},
               {"encoder does not open", folder() / "preset.MOV", unknownPreset}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MovieWriter writer(c.file, c.settings);
    EXPECT_FALSE(writer.startWriting());
    EXPECT_EQ(writer.status(), WriterStatus::failed);
    EXPECT_FALSE(writer.errorMessage().empty());
    EXPECT_FALSE(writer.append(paintedFrame(64, 96, 0), 0));
    const testing::Outcome outcome = finish(writer);
    EXPECT_FALSE(outcome.success);
    EXPECT_EQ(outcome.error, writer.errorMessage());
    EXPECT_FALSE(fs::exists(c.file));
    EXPECT_FALSE(fs::exists(fs::path(c.file.string() + ".writing")));
  }
}

// The encoder keeps one frame back while it works on the next; when no next
// frame comes, the writer pushes it out, so every appended frame reaches the
// disk within seconds even at long intervals. The frames after it start a new
// coded sequence in the same track.
TEST_F(MediaWriter, FramesReachTheDiskWithoutWaitingForTheNextOne) {
  MovieWriter writer(folder() / "slow.MOV", smallSettings());
  ASSERT_TRUE(writer.startWriting());
  const auto appendFrames = [&](std::int64_t first, std::int64_t end) {
    for (std::int64_t i = first; i < end; ++i) {
      while (!writer.isReadyForMoreMediaData()) std::this_thread::yield();
      ASSERT_TRUE(writer.append(testing::noiseFrame(64, 96, static_cast<std::uint32_t>(i)), i));
    }
  };
  appendFrames(0, 3);
  EXPECT_TRUE(tempello::testing::runEventsUntil([&] { return writer.framesOnDisk() == 3; }));
  appendFrames(3, 6);
  EXPECT_TRUE(tempello::testing::runEventsUntil([&] { return writer.framesOnDisk() == 6; }));
  appendFrames(6, 8);
  ASSERT_TRUE(finish(writer).success);

  const QString file = QString::fromStdString(writer.outputFile().string());
  const QByteArray decoded = testing::runFfprobe({"-count_frames", "-select_streams", "v:0", "-show_entries",
                                                  "stream=nb_read_frames", "-of", "csv=p=0", file});
  EXPECT_EQ(decoded.trimmed(), "8");
  EXPECT_EQ(testing::runFfmpeg({"-i", file, "-f", "null", "-"}), "");  // decodes without an error
  const auto info = probeMovie(writer.outputFile());
  ASSERT_TRUE(info);
  ASSERT_EQ(info->frameTimes.size(), 8u);
  for (std::size_t i = 0; i < 8; ++i) EXPECT_NEAR(info->frameTimes[i], i / 30.0, 1e-6);
}

// A file size limit makes the writes fail as a full disk would.
TEST_F(MediaWriter, AWriteErrorMakesFinishingFailWithTheReason) {
  const fs::path movie = folder() / "HV_full.MOV";
  QProcess helper;
  ASSERT_TRUE(startRecordingHelper(helper, {"fill", QString::fromStdString(movie.string()), "16384"}));
  ASSERT_TRUE(helper.waitForFinished(60000));
  const QByteArray said = helper.readAllStandardOutput().trimmed();
  EXPECT_TRUE(said.startsWith("failure: ")) << said.constData();
  EXPECT_TRUE(said.contains("File too large")) << said.constData();
  // The failed recording is left for recovery, like an interrupted one.
  EXPECT_TRUE(fs::exists(fs::path(movie.string() + ".writing")));
  EXPECT_LE(fs::file_size(movie), 16384u);
}

TEST_F(MediaWriter, CompletionRunsOnTheEncoderThread) {
  MovieWriter writer(folder() / "thread.MOV", smallSettings());
  ASSERT_TRUE(writer.startWriting());
  ASSERT_TRUE(writer.append(paintedFrame(64, 96, 0), 0));
  std::promise<std::thread::id> ranOn;
  writer.finishWriting([&ranOn](bool, const std::string&) { ranOn.set_value(std::this_thread::get_id()); });
  EXPECT_NE(ranOn.get_future().get(), std::this_thread::get_id());
}

}  // namespace
}  // namespace tempello::media
