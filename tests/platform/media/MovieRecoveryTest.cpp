#include "platform/media/MovieRecovery.h"

#include "platform/media/MovieDate.h"
#include "platform/media/MovieProbe.h"
#include "platform/media/MovieWriter.h"
#include "platform/media/ProgressMarker.h"
#include "tests/platform/media/ExternalTools.h"
#include "tests/platform/media/RecordingPattern.h"
#include "tests/platform/media/TestFrames.h"
#include "tests/platform/media/WriterFixture.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace tempello::media {
namespace {

namespace fs = std::filesystem;

fs::path markerOf(const fs::path& movie) { return movie.string() + ".writing"; }

bool isPlain(const fs::path& movie) {
  const std::string bytes = testing::fileBytes(movie);
  return bytes.find("moof") == std::string::npos && bytes.find("moov") < bytes.find("mdat");
}

class MediaRecovery : public testing::WriterFixture {
 protected:
  // An interrupted recording of `count` frames: the writer is destroyed unfinished.
  // The same movie without the creation time the writer gives every movie, as
  // movies made elsewhere may be; fragmented or plain as it was.
  static void stripCreationTime(const fs::path& movie, bool fragmented) {
    const fs::path stripped = movie.string() + ".stripped.MOV";
    QStringList arguments{"-i", QString::fromStdString(movie.string()), "-c", "copy", "-map_metadata", "-1"};
    arguments << "-movflags" << (fragmented ? "frag_keyframe+empty_moov" : "faststart");
    arguments << "-f" << "mov" << QString::fromStdString(stripped.string());
    const QByteArray made = testing::runFfmpeg(arguments);
    ASSERT_FALSE(made.startsWith("failed:")) << made.constData();
    fs::rename(stripped, movie);
    ASSERT_FALSE(recordedDateOf(movie).has_value() && movie.filename().string().rfind("HV_", 0) != 0);
  }

  // A movie whose writer was dropped unfinished once it had encoded `count` frames.
  fs::path abandonedMovie(const std::string& name, int count) {
    MovieWriter writer(folder() / name, smallSettings());
    EXPECT_TRUE(writer.startWriting());
    for (int i = 0; i < count; ++i) {
      EXPECT_TRUE(writer.append(testing::noiseFrame(64, 96, static_cast<std::uint32_t>(i)), i));
    }
    while (writer.framesEncoded() < count) std::this_thread::yield();
    return writer.outputFile();
  }
};

TEST_F(MediaRecovery, AKilledRecordingKeepsTheFramesThatReachedTheDisk) {
  const fs::path movie = folder() / "HV_killed.MOV";
  QProcess helper;
  ASSERT_TRUE(startRecordingHelper(helper, {"record", QString::fromStdString(movie.string())}));
  long long onDisk = 0;
  while (onDisk < 10 && helper.waitForReadyRead(60000)) {
    while (helper.canReadLine()) std::sscanf(helper.readLine().constData(), "on disk %lld", &onDisk);
  }
  ASSERT_GE(onDisk, 10);

  // While its writer lives, the movie is not recovery's to touch.
  EXPECT_TRUE(recoverInterruptedMovies(folder()).empty());
  EXPECT_TRUE(fs::exists(markerOf(movie)));

  helper.kill();  // SIGKILL: no destructor, no finish
  ASSERT_TRUE(helper.waitForFinished());
  const std::vector<RecoveredMovie> recovered = recoverInterruptedMovies(folder());
  ASSERT_EQ(recovered.size(), 1u);
  EXPECT_EQ(recovered[0].file, movie);
  EXPECT_GE(recovered[0].frameCount, onDisk);
  // The marker stays until the movie is stored.
  EXPECT_TRUE(fs::exists(markerOf(movie)));
  recovered[0].markStored();
  EXPECT_FALSE(fs::exists(markerOf(movie)));
  EXPECT_TRUE(isPlain(movie));

  const auto info = probeMovie(movie);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->frameCount, recovered[0].frameCount);
  ASSERT_EQ(info->frameTimes.size(), static_cast<std::size_t>(info->frameCount));
  for (std::size_t n = 0; n < info->frameTimes.size(); ++n) {
    ASSERT_NEAR(info->frameTimes[n], testing::recordingIndex(static_cast<std::int64_t>(n)) / 30.0, 1e-6) << n;
  }
  EXPECT_FALSE(decodeFirstFrame(movie).isNull());
  EXPECT_TRUE(recoverInterruptedMovies(folder()).empty());  // done once
}

TEST_F(MediaRecovery, AnUnfinishedWriterLeavesARecoverableMovie) {
  const fs::path movie = abandonedMovie("HV_cancelled.MOV", 6);
  EXPECT_TRUE(fs::exists(markerOf(movie)));
  {
    const std::vector<RecoveredMovie> recovered = recoverInterruptedMovies(folder());
    ASSERT_EQ(recovered.size(), 1u);
    EXPECT_EQ(recovered[0].frameCount, 6);
  }
  EXPECT_TRUE(isPlain(movie));
  EXPECT_EQ(probeMovie(movie)->frameCount, 6);
  // Not marked stored (the library refused it, say): it is offered again.
  const std::vector<RecoveredMovie> again = recoverInterruptedMovies(folder());
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].file, movie);
  again[0].markStored();
  EXPECT_TRUE(recoverInterruptedMovies(folder()).empty());
}

// A movie cut anywhere keeps its whole frames; one cut into its last frame
// loses that frame, and fewer than two frames are not worth keeping.
TEST_F(MediaRecovery, ACutMovieKeepsItsWholeFrames) {
  const fs::path whole = abandonedMovie("whole.MOV", 8);
  struct Sample {
    std::uintmax_t position, size;
  };
  std::vector<Sample> samples;
  const QByteArray listed = testing::runFfprobe({"-select_streams", "v:0", "-show_entries", "packet=pos,size", "-of",
                                                 "csv=p=0", QString::fromStdString(whole.string())});
  for (const QByteArray& line : listed.trimmed().split('\n')) {
    const QList<QByteArray> fields = line.split(',');
    ASSERT_EQ(fields.size(), 2) << listed.constData();
    samples.push_back({fields[1].toULongLong(), fields[0].toULongLong()});
  }
  ASSERT_EQ(samples.size(), 8u);
  const auto end = [&](std::size_t i) { return samples[i].position + samples[i].size; };
  const struct {
    std::uintmax_t cut;
    std::int64_t frames;  // 0: removed
  } cases[] = {{samples[0].position, 0}, {end(0), 0}, {end(1), 2}, {end(2) - 1, 2},
               {end(2), 3},             {end(5) - 7, 5}, {end(6), 7}, {end(7), 8}};
  const std::string bytes = testing::fileBytes(whole);
  fs::remove(whole);
  fs::remove(markerOf(whole));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const fs::path cut = folder() / ("cut-" + std::to_string(i) + ".MOV");
    std::ofstream(cut, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(cases[i].cut));
    std::ofstream{markerOf(cut)};
  }
  const std::vector<RecoveredMovie> recovered = recoverInterruptedMovies(folder());
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const fs::path cut = folder() / ("cut-" + std::to_string(i) + ".MOV");
    SCOPED_TRACE(cut.filename().string());
    const auto found = std::find_if(recovered.begin(), recovered.end(), [&](auto& r) { return r.file == cut; });
    // Kept with its movie until the movie is stored; gone with a movie not worth keeping.
    EXPECT_EQ(fs::exists(markerOf(cut)), cases[i].frames >= 2);
    if (cases[i].frames < 2) {
      EXPECT_EQ(found, recovered.end());
      EXPECT_FALSE(fs::exists(cut));
      continue;
    }
    ASSERT_NE(found, recovered.end());
    EXPECT_EQ(found->frameCount, cases[i].frames);
    const auto info = probeMovie(cut);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->frameCount, cases[i].frames);
    EXPECT_FALSE(decodeFirstFrame(cut).isNull());
  }
}

// A writer killed between creating its movie and naming its marker leaves an
// empty movie and the marker's private name: both go at the next start, but
// only when the process that made them is gone and the movie holds nothing.
TEST_F(MediaRecovery, RemovesWhatAWriterKilledWhileMarkingItsMovieLeft) {
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ASSERT_GT(gone, 0);
  ::waitpid(gone, nullptr, 0);
  const auto leftover = [&](const std::string& movie, pid_t pid, const std::string& content) {
    std::ofstream(folder() / movie) << content;
    std::ofstream{folder() / (movie + ".writing." + std::to_string(pid) + ".new")};
  };
  leftover("HV_dead.MOV", gone, "");
  leftover("HV_kept.MOV", gone, "frames");  // not empty: not ours to delete
  leftover("HV_live.MOV", ::getpid(), "");  // its writer may still name the marker
  EXPECT_TRUE(recoverInterruptedMovies(folder()).empty());
  EXPECT_FALSE(fs::exists(folder() / "HV_dead.MOV"));
  EXPECT_FALSE(fs::exists(folder() / ("HV_dead.MOV.writing." + std::to_string(gone) + ".new")));
  EXPECT_TRUE(fs::exists(folder() / "HV_kept.MOV"));
  EXPECT_FALSE(fs::exists(folder() / ("HV_kept.MOV.writing." + std::to_string(gone) + ".new")));
  EXPECT_TRUE(fs::exists(folder() / "HV_live.MOV"));
  EXPECT_TRUE(fs::exists(folder() / ("HV_live.MOV.writing." + std::to_string(::getpid()) + ".new")));
}

TEST_F(MediaRecovery, LeavesLiveFinishedAndUnreadableMoviesAlone) {
  const fs::path finished = writeMovie("HV_done.MOV", smallSettings(), {testing::noiseFrame(64, 96, 1)}, {0, 1, 2});
  const fs::path unreadable = folder() / "HV_text.MOV";
  std::ofstream(unreadable) << "not a movie";
  std::ofstream{markerOf(unreadable)};
  const fs::path orphanMarker = markerOf(folder() / "HV_gone.MOV");
  std::ofstream{orphanMarker};
  MovieWriter live(folder() / "HV_live.MOV", smallSettings());
  ASSERT_TRUE(live.startWriting());
  for (std::int64_t i = 0; i < 3; ++i) {
    while (!live.isReadyForMoreMediaData()) std::this_thread::yield();
    ASSERT_TRUE(live.append(testing::noiseFrame(64, 96, 2), i));
  }
  const std::string finishedBytes = testing::fileBytes(finished);

  EXPECT_TRUE(recoverInterruptedMovies(folder()).empty());
  EXPECT_EQ(testing::fileBytes(finished), finishedBytes);
  EXPECT_EQ(testing::fileBytes(unreadable), "not a movie");
  EXPECT_TRUE(fs::exists(markerOf(unreadable)));
  EXPECT_TRUE(fs::exists(markerOf(live.outputFile())));
  EXPECT_FALSE(fs::exists(orphanMarker));

  ASSERT_TRUE(finish(live).success);
  EXPECT_EQ(probeMovie(live.outputFile())->frameCount, 3);
  live.markStored();
  EXPECT_FALSE(fs::exists(markerOf(live.outputFile())));
}

// The writer keeps the marker until the library has stored the movie: a movie
// finished but not stored is complete and plain, and is taken as it is.
TEST_F(MediaRecovery, AFinishedMovieWhoseMarkerIsLeftIsRecoveredAsItIs) {
  const fs::path movie = writeMovie("HV_07_03_2024_18_30_05.MOV", smallSettings(),
                                    {testing::noiseFrame(64, 96, 1), testing::noiseFrame(64, 96, 2)}, {0, 1, 2, 3});
  stripCreationTime(movie, false);
  ASSERT_TRUE(isPlain(movie));
  std::ofstream{markerOf(movie)};
  const std::string bytes = testing::fileBytes(movie);
  const std::vector<RecoveredMovie> recovered = recoverInterruptedMovies(folder());
  ASSERT_EQ(recovered.size(), 1u);
  EXPECT_EQ(recovered[0].file, movie);
  EXPECT_EQ(recovered[0].frameCount, 4);
  EXPECT_EQ(testing::fileBytes(movie), bytes);  // not rewritten
  EXPECT_TRUE(fs::exists(markerOf(movie)));
  // No creation time in this movie: the recorder's name tells, in local time.
  EXPECT_EQ(recovered[0].captureDate, QDateTime(QDate(2024, 3, 7), QTime(18, 30, 5), Qt::LocalTime));
}

// Where a movie tells its creation time, that is its capture date, and the
// plain copy keeps it; otherwise the name, otherwise the file's time.
TEST_F(MediaRecovery, TheCaptureDateComesFromTheMovieTheNameOrTheFile) {
  const fs::path source = writeMovie("source.MOV", smallSettings(), {testing::noiseFrame(64, 96, 1)}, {0, 1, 2});
  const fs::path tagged = folder() / "HV_01_01_2020_00_00_00-2.MOV";
  const QByteArray made = testing::runFfmpeg(
      {"-i", QString::fromStdString(source.string()), "-c", "copy", "-metadata", "creation_time=2023-05-06T07:08:09Z",
       "-movflags", "frag_keyframe+empty_moov", "-f", "mov", QString::fromStdString(tagged.string())});
  ASSERT_FALSE(made.startsWith("failed:")) << made.constData();
  std::ofstream{markerOf(tagged)};
  const fs::path named = abandonedMovie("HV_31_12_2023_23_59_58-3.MOV", 3);
  stripCreationTime(named, true);
  const fs::path plain = abandonedMovie("plain.MOV", 3);
  stripCreationTime(plain, true);
  fs::remove(source);

  const std::vector<RecoveredMovie> recovered = recoverInterruptedMovies(folder());
  ASSERT_EQ(recovered.size(), 3u);
  const auto dateOf = [&](const fs::path& movie) {
    const auto found = std::find_if(recovered.begin(), recovered.end(), [&](auto& r) { return r.file == movie; });
    return found == recovered.end() ? QDateTime() : found->captureDate;
  };
  EXPECT_TRUE(isPlain(tagged));
  EXPECT_EQ(dateOf(tagged), QDateTime(QDate(2023, 5, 6), QTime(7, 8, 9), Qt::UTC));
  EXPECT_EQ(recordedDateOf(tagged), dateOf(tagged));  // the plain copy kept it
  EXPECT_EQ(dateOf(named), QDateTime(QDate(2023, 12, 31), QTime(23, 59, 58), Qt::LocalTime));
  EXPECT_FALSE(recordedDateOf(plain));
  EXPECT_EQ(dateOf(plain), captureDateOf(plain));
  fs::last_write_time(plain, fs::file_time_type::clock::from_sys(std::chrono::sys_seconds{std::chrono::seconds{1'600'000'000}}));
  EXPECT_EQ(captureDateOf(plain), QDateTime::fromSecsSinceEpoch(1'600'000'000, Qt::UTC));
}

// Links planted where recovery writes are never written through: the files
// they point at stay as they are, and the movie keeps its marker.
TEST_F(MediaRecovery, PlantedLinksAreRefusedAndLeftAlone) {
  QTemporaryDir outside;
  const fs::path precious = fs::path(outside.path().toStdString()) / "precious.MOV";
  std::ofstream(precious) << "precious bytes";
  const fs::path interrupted = abandonedMovie("HV_planted.MOV", 4);
  const fs::path plainLink = interrupted.string() + ".plain";
  fs::create_symlink(precious, plainLink);
  const fs::path linkedMovie = folder() / "HV_link.MOV";
  fs::create_symlink(precious, linkedMovie);
  std::ofstream{markerOf(linkedMovie)};
  const std::string interruptedBytes = testing::fileBytes(interrupted);

  EXPECT_TRUE(recoverInterruptedMovies(folder()).empty());
  EXPECT_EQ(testing::fileBytes(precious), "precious bytes");
  EXPECT_TRUE(fs::is_symlink(plainLink));
  EXPECT_TRUE(fs::is_symlink(linkedMovie));
  EXPECT_EQ(testing::fileBytes(interrupted), interruptedBytes);
  EXPECT_TRUE(fs::exists(markerOf(interrupted)));
  EXPECT_TRUE(fs::exists(markerOf(linkedMovie)));

  // Once the link is gone, the movie is recovered as usual.
  fs::remove(plainLink);
  const std::vector<RecoveredMovie> recovered = recoverInterruptedMovies(folder());
  ASSERT_EQ(recovered.size(), 1u);
  EXPECT_EQ(recovered[0].file, interrupted);
  EXPECT_EQ(recovered[0].frameCount, 4);
  EXPECT_EQ(testing::fileBytes(precious), "precious bytes");
}

TEST_F(MediaRecovery, AMarkerIsNeverWrittenThroughALinkPlantedUnderItsNames) {
  QTemporaryDir outside;
  const fs::path precious = fs::path(outside.path().toStdString()) / "precious";
  std::ofstream(precious) << "precious bytes";
  const fs::path movie = folder() / "HV_marked.MOV";
  fs::create_symlink(precious, markerOf(movie));
  fs::create_symlink(precious, markerOf(movie).string() + "." + std::to_string(::getpid()) + ".new");
  {
    ProgressMarker marker = ProgressMarker::create(movie);
    EXPECT_EQ(fs::symlink_status(markerOf(movie)).type(), fs::file_type::regular);
    // Held by a live writer: recovery leaves it alone.
    EXPECT_FALSE(ProgressMarker::claimAbandoned(markerOf(movie)));
    marker.remove();
  }
  EXPECT_FALSE(fs::exists(fs::symlink_status(markerOf(movie))));
  EXPECT_EQ(testing::fileBytes(precious), "precious bytes");
}

}  // namespace
}  // namespace tempello::media
