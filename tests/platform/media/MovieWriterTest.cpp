#include "platform/media/MovieWriter.h"

#include "platform/base/SystemCalls.h"
#include "platform/media/FrameJournal.h"

#include "platform/media/MovieProbe.h"
#include "platform/media/MovieRecovery.h"
#include "platform/media/PictureConverter.h"
#include "tests/platform/media/ExternalTools.h"
#include "tests/platform/media/TestFrames.h"
#include "tests/platform/media/WriterFixture.h"
#include "tests/support/EventLoop.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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

// Appends refused once the queue's budget (here three pictures) is taken are
// not in the movie; none is refused before.
// Frames come much faster than the encoder takes them, with memory for three
// pictures: none is refused, the backlog waits on disk in the journal, and
// every frame reaches the movie in order at its own time, read back from the
// journal where it waited there.
TEST_F(MediaWriter, ABacklogBeyondTheMemoryBudgetWaitsOnDiskAndReachesTheMovie) {
  MovieSettings settings = smallSettings();
  settings.queueBudgetBytes = 3 * pictureBytes(64, 96);
  MovieWriter writer(folder() / "busy.MOV", settings);
  ASSERT_TRUE(writer.startWriting());
  constexpr int kFrames = 60;
  for (int n = 0; n < kFrames; ++n) {
    ASSERT_TRUE(writer.isReadyForMoreMediaData());
    ASSERT_TRUE(writer.append(testing::indexedFrame(64, 96, n), 2 * n)) << n;
  }
  EXPECT_GT(writer.framesAppended() - writer.framesEncoded(), 3) << "the encoder kept up: no backlog to test";
  ASSERT_TRUE(finish(writer).success);
  EXPECT_EQ(writer.framesEncoded(), kFrames);
  EXPECT_EQ(writer.framesOnDisk(), kFrames);
  const auto info = probeMovie(writer.outputFile());
  ASSERT_TRUE(info);
  ASSERT_EQ(info->frameTimes.size(), static_cast<std::size_t>(kFrames));
  for (int n = 0; n < kFrames; ++n) EXPECT_NEAR(info->frameTimes[n], 2 * n / 30.0, 1e-6);
  for (const int n : {0, 5, 31, 59}) EXPECT_EQ(testing::indexShownBy(decodeFrame(writer.outputFile(), n)), n % 40) << n;
  EXPECT_FALSE(fs::exists(journalFileOf(writer.outputFile())));
}

// A name whose journal's name is taken (a file or link planted there) is
// passed over for the next free one; the planted file is left alone.
TEST_F(MediaWriter, TakesTheNextNameWhenTheJournalsNameIsTaken) {
  std::ofstream(folder() / "HV_x.MOV.frames") << "not ours";
  MovieWriter writer(folder() / "HV_x.MOV", smallSettings());
  ASSERT_TRUE(writer.startWriting());
  EXPECT_EQ(writer.outputFile(), folder() / "HV_x-2.MOV");
  EXPECT_FALSE(fs::exists(folder() / "HV_x.MOV"));
  ASSERT_TRUE(writer.append(testing::noiseFrame(64, 96, 1), 0));
  ASSERT_TRUE(writer.append(testing::noiseFrame(64, 96, 2), 1));
  EXPECT_TRUE(finish(writer).success);
  EXPECT_EQ(testing::fileBytes(folder() / "HV_x.MOV.frames"), "not ours");
}

// The disk fills up mid-movie: the writer says so at once (not when the
// encoder comes to the next frame), and the frames it counts as on disk are
// exactly those the next start stores.
TEST_F(MediaWriter, AFullDiskFailsTheWriterAtOnceAndItsCountIsWhatRecoveryStores) {
  std::atomic<bool> full = false;
  files::SystemCalls calls = files::SystemCalls::native();
  calls.write = [&full, write = calls.write](int fd, const void* data, size_t size) -> ssize_t {
    if (full) {
      errno = ENOSPC;
      return -1;
    }
    return write(fd, data, size);
  };
  calls.pwrite = [&full, pwrite = calls.pwrite](int fd, const void* data, size_t size, off_t offset) -> ssize_t {
    if (full) {
      errno = ENOSPC;
      return -1;
    }
    return pwrite(fd, data, size, offset);
  };
  std::int64_t counted = 0;
  fs::path movie;
  {
    files::ScopedSystemCalls seam(calls);
    MovieWriter writer(folder() / "full.MOV", smallSettings());
    ASSERT_TRUE(writer.startWriting());
    for (int n = 0; n < 5; ++n) ASSERT_TRUE(writer.append(testing::noiseFrame(64, 96, n), n));
    ASSERT_TRUE(tempello::testing::runEventsUntil([&] { return writer.framesOnDisk() == 5; }));
    full = true;
    for (int n = 5; n < 8; ++n) writer.append(testing::noiseFrame(64, 96, n), n);
    ASSERT_TRUE(tempello::testing::runEventsUntil([&] { return writer.status() == WriterStatus::failed; }));
    EXPECT_FALSE(writer.append(testing::noiseFrame(64, 96, 9), 9));
    const testing::Outcome outcome = finish(writer);
    EXPECT_FALSE(outcome.success);
    EXPECT_NE(outcome.error.find("the disk is full"), std::string::npos) << outcome.error;
    counted = writer.framesOnDisk();
    movie = writer.outputFile();
  }
  EXPECT_GE(counted, 5);
  const std::vector<RecoveredMovie> recovered = recoverInterruptedMovies(folder());
  ASSERT_EQ(recovered.size(), 1u);
  EXPECT_EQ(recovered[0].file, movie);
  EXPECT_EQ(recovered[0].frameCount, counted);
}

// A centred square stays square whatever the aspect of the appended buffer:
// the buffer is cropped to the movie's aspect around its centre, then scaled.
TEST_F(MediaWriter, CropsBuffersOfAnotherAspectInsteadOfStretching) {
  const struct {
    int bufferWidth, bufferHeight, side;  // the square's side in the buffer
    int movieWidth, movieHeight, expectedSide;
  } cases[] = {{256, 96, 64, 128, 96, 64},    // wider: columns cut
               {128, 192, 64, 128, 96, 64},   // taller: rows cut
               {512, 192, 64, 128, 96, 32},   // wider and twice the size
               {270, 480, 120, 252, 480, 120}};  // the cine 4K frame into its movie, an eighth of the size
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.bufferWidth) + "x" + std::to_string(c.bufferHeight));
    const QRect square((c.bufferWidth - c.side) / 2, (c.bufferHeight - c.side) / 2, c.side, c.side);
    MovieSettings settings = smallSettings();
    settings.width = c.movieWidth;
    settings.height = c.movieHeight;
    const fs::path file = writeMovie("square.MOV", settings,
                                     {paintedFrame(c.bufferWidth, c.bufferHeight, qRgb(0, 0, 0), {{square, qRgb(255, 255, 255)}})},
                                     {0, 1});
    const QImage image = decodeFirstFrame(file);
    ASSERT_EQ(image.size(), QSize(c.movieWidth, c.movieHeight));
    int width = 0, height = 0;
    for (int x = 0; x < image.width(); ++x) width += qGreen(image.pixel(x, image.height() / 2)) > 128 ? 1 : 0;
    for (int y = 0; y < image.height(); ++y) height += qGreen(image.pixel(image.width() / 2, y)) > 128 ? 1 : 0;
    EXPECT_NEAR(width, c.expectedSide, 1);
    EXPECT_NEAR(height, c.expectedSide, 1);
    // Centred: as much black left of the square as right of it.
    int left = 0;
    while (left < image.width() && qGreen(image.pixel(left, image.height() / 2)) <= 128) ++left;
    EXPECT_NEAR(left, (c.movieWidth - c.expectedSide) / 2, 1);
    fs::remove(file);
  }
}

// The movie carries the capture's start as its creation time from its first
// fragment on, so that a recovered movie is dated by its capture.
TEST_F(MediaWriter, DatesTheMovieWithTheCaptureStart) {
  const auto captureStart = std::chrono::sys_days{std::chrono::year{2024} / 12 / 31} + std::chrono::hours(23) +
                            std::chrono::minutes(59) + std::chrono::seconds(7);
  MovieSettings settings = smallSettings();
  settings.creationTime = captureStart;
  MovieWriter writer(folder() / "dated.MOV", settings);
  ASSERT_TRUE(writer.startWriting());
  ASSERT_TRUE(writer.append(paintedFrame(64, 96, qRgb(1, 2, 3)), 0));
  ASSERT_TRUE(tempello::testing::runEventsUntil([&] { return writer.framesOnDisk() == 1; }));
  const auto info = probeMovie(writer.outputFile());  // the file as a kill would leave it
  ASSERT_TRUE(info);
  ASSERT_TRUE(info->creationTime);
  EXPECT_EQ(*info->creationTime, captureStart);
  const QByteArray shown = testing::runFfprobe({"-show_entries", "format_tags=creation_time", "-of",
                                                "default=noprint_wrappers=1:nokey=1",
                                                QString::fromStdString(writer.outputFile().string())});
  EXPECT_EQ(shown.trimmed(), "2024-12-31T23:59:07.000000Z");
}

// Until the caller has stored the finished movie its marker stays, locked, so
// that a kill between finishing and storing leaves it to the next start's
// recovery rather than to nobody.
TEST_F(MediaWriter, TheMarkerStaysUntilTheMovieIsStored) {
  const auto finishedMovie = [&](const std::string& name) {
    auto writer = std::make_unique<MovieWriter>(folder() / name, smallSettings());
    EXPECT_TRUE(writer->startWriting());
    for (std::int64_t i = 0; i < 3; ++i) EXPECT_TRUE(writer->append(paintedFrame(64, 96, qRgb(9, 9, 9)), i));
    EXPECT_TRUE(finish(*writer).success);
    return writer;
  };
  auto stored = finishedMovie("stored.MOV");
  const fs::path storedMarker = stored->outputFile().string() + ".writing";
  EXPECT_TRUE(fs::exists(storedMarker));
  EXPECT_TRUE(recoverInterruptedMovies(folder()).empty());  // held by its writer
  stored->markStored();
  EXPECT_FALSE(fs::exists(storedMarker));
  EXPECT_TRUE(fs::exists(stored->outputFile()));

  auto forgotten = finishedMovie("forgotten.MOV");
  const fs::path movie = forgotten->outputFile();
  forgotten.reset();  // as if the process ended before storing
  EXPECT_TRUE(fs::exists(movie.string() + ".writing"));
  const std::vector<RecoveredMovie> recovered = recoverInterruptedMovies(folder());
  ASSERT_EQ(recovered.size(), 1u);
  EXPECT_EQ(recovered[0].file, movie);
  EXPECT_EQ(recovered[0].frameCount, 3);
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
  EXPECT_EQ(writer.framesEncoded(), 2);
}

TEST_F(MediaWriter, FailuresToStartAreValues) {
  std::ofstream(folder() / "plain-file") << "not a folder";
  MovieSettings oddSize = smallSettings();
  oddSize.width = 63;
  MovieSettings unknownPreset = smallSettings();
  unknownPreset.tuning = EncoderTuning{"no-such-preset", 20};
  const struct {
    const char* name;
    fs::path file;
    MovieSettings settings;
  } cases[] = {{"missing folder", folder() / "missing" / "HV.MOV", smallSettings()},
               {"file in the way", folder() / "plain-file" / "HV.MOV", smallSettings()},
               {"odd size", folder() / "odd.MOV", oddSize},
               {"encoder does not open", folder() / "preset.MOV", unknownPreset}};
  for (const auto& c : cases) {
    for (const bool prepared : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (prepared ? ", prepared" : ""));
      MovieWriter writer(c.file, c.settings);
      if (prepared) writer.prepare();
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
}

// Preparing opens the encoder ahead of the first frame and creates nothing on disk.
TEST_F(MediaWriter, PreparingCreatesNothingOnDisk) {
  MovieWriter writer(folder() / "early.MOV", smallSettings());
  writer.prepare();
  writer.prepare();  // once is enough
  EXPECT_TRUE(fs::is_empty(folder()));
  EXPECT_EQ(writer.status(), WriterStatus::prepared);
  ASSERT_TRUE(writer.startWriting()) << writer.errorMessage();
  ASSERT_TRUE(writer.append(paintedFrame(64, 96, qRgb(4, 5, 6)), 0));
  ASSERT_TRUE(finish(writer).success);
  EXPECT_EQ(probeMovie(writer.outputFile())->frameCount, 1);
}

// The encoder holds no frame back: each reaches the disk as its own fragment
// without waiting for a next one, however long the interval.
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
  EXPECT_TRUE(said.contains("the file has reached the largest size allowed (File too large)")) << said.constData();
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
