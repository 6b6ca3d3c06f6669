/*
 * Runs the movie writer from the first frame to the stored video, and checks the files, the
 * library entries and the reported outcomes. Most tests call setUp(), append frames, then wait on
 * a promise that finishAndStore() fulfils through its handler. The fixture keeps the documents
 * folder, the library and the preferences in one temporary folder and fixes the clock, so movie
 * names are known beforehand. Other tests end a capture early, by a full disk or a refused
 * library, and let storeInterruptedCaptures() pick up what was left, as a later program start
 * would.
 */
#include "app/recording/InterruptedCaptures.h"
#include "app/recording/TimeLapseManager.h"
#include "platform/base/SystemCalls.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/media/MovieDate.h"
#include "platform/media/MovieProbe.h"
#include "platform/media/ProgressMarker.h"
#include "platform/photos/PhotoLibrary.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <optional>
#include <cstring>
#include <fstream>
#include <future>
#include <thread>

namespace tempello {
namespace {

namespace fs = std::filesystem;
using photos::AuthorizationStatus;

// A real movie writer and a real video library in a temporary folder, at a
// small movie size so the encoder is quick.
class ManagerTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 64;
  static constexpr int kHeight = 96;

  ManagerTest() : defaults(dir.filePath("preferences.ini")) {
    fs::create_directories(documents());
    library = photos::PhotoLibrary::open({root() / "Videos", root() / "index.sqlite", root() / "thumbnails",
                                          root() / "authorization"});
    grantLibrary(true);
    // The clock reads the now member through this at each call, so a test could move the time
    // after the manager is built. Left alone, it gives every movie the same name.
    manager = std::make_unique<TimeLapseManager>(*library, defaults, documents(), [this] { return now; });
  }

  fs::path root() const { return dir.path().toStdString(); }
  fs::path documents() const { return root() / "Documents"; }
  void grantLibrary(bool granted) {
    library->setAuthorizationPrompt([granted] { return granted; });
  }

  static imaging::Image frame(std::uint8_t shade) {
    auto buffer = imaging::PixelBuffer::create(kWidth, kHeight);
    // Sets all four bytes of a pixel, alpha included, to the shade. The size uses bytesPerRow, not
    // kWidth * 4, so that it also fits rows that carry padding.
    std::memset(buffer->data(), shade, buffer->bytesPerRow() * kHeight);
    return imaging::Image::fromPixelBuffer(buffer);
  }

  // Hands a frame over and waits until it is with the encoder.
  MovieSink::AppendResult append(std::int64_t index, std::uint8_t shade) {
    const MovieSink::AppendResult result = manager->append(index, frame(shade), context);
    // append() returns before the picture is rendered. Without this wait, the next frame could be
    // refused with notYet, which record() does not retry.
    manager->finishHandOver();
    return result;
  }

  // Appends frames at the given indices, at the encoder's pace (a full queue
  // drops a frame, so the same frame is offered again a moment later), then
  // finishes and stores the movie.
  RecordingOutcome record(const std::vector<std::int64_t>& indexes) {
    for (std::int64_t index : indexes) {
      auto result = MovieSink::AppendResult::dropped;
      // Only dropped is tried again; failed or notYet ends the loop and fails the expectation
      // below. 3000 attempts with 10 ms between them give the encoder about 30 seconds for each
      // frame.
      for (int attempt = 0; attempt < 3000 && result == MovieSink::AppendResult::dropped; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The shade changes from frame to frame and wraps at 256: index 36 gives 252, index 37
        // gives 259 - 256 = 3.
        result = append(index, static_cast<std::uint8_t>(index * 7));
      }
      EXPECT_EQ(result, MovieSink::AppendResult::appended) << index;
    }
    std::promise<RecordingOutcome> outcome;
    manager->finishAndStore(static_cast<std::int64_t>(indexes.size()),
                            [&outcome](RecordingOutcome o) { outcome.set_value(o); });
    // Blocks until the handler has run, so the promise it refers to is still alive when the
    // outcome arrives.
    return outcome.get_future().get();
  }

  // The last index is included: upTo(30) gives 31 frames, 0 to 30.
  static std::vector<std::int64_t> upTo(std::int64_t last) {
    std::vector<std::int64_t> indexes;
    for (std::int64_t i = 0; i <= last; ++i) indexes.push_back(i);
    return indexes;
  }

  // Members are destroyed in reverse order, so the manager goes before the library and the
  // preferences it was given, and the folder is deleted last. Keep dir first and manager after
  // what it refers to.
  QTemporaryDir dir;
  UserDefaults defaults;
  std::unique_ptr<photos::PhotoLibrary> library;
  QDateTime now = QDateTime(QDate(2024, 12, 31), QTime(23, 59, 7));
  std::unique_ptr<TimeLapseManager> manager;
  imaging::RenderContext context;
};

// A picture whose rendering waits until the test lets it go on.
class HeldPicture final : public imaging::ImageSource {
 public:
  explicit HeldPicture(std::shared_future<void> release) : release_(std::move(release)) {}
  imaging::Extent extent() const override { return {0, 0, 64, 96}; }
  void renderArea(const imaging::Extent& area, const imaging::RowTarget& target) const override {
    // A shared_future can be waited on repeatedly, so it does not matter how many areas the
    // picture is rendered in; once released, later calls pass straight through.
    release_.wait();
    for (int y = 0; y < area.height; ++y) std::memset(target.firstRow + y * target.bytesPerRow, 200, area.width * 4);
  }

 private:
  std::shared_future<void> release_;
};

TEST(MovieFiles, NamesFollowTheLocalSecond) {
  // The day comes before the month, and every part but the year is padded to two digits.
  EXPECT_EQ(movieFileName(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 7))), "HV_31_12_2024_23_59_07.MOV");
  EXPECT_EQ(movieFileName(QDateTime(QDate(2025, 1, 2), QTime(4, 5, 6))), "HV_02_01_2025_04_05_06.MOV");
}

TEST(MovieFiles, OnlyLandscapeOrientationsRotateTheTrack) {
  EXPECT_EQ(trackRotationDegrees(DeviceOrientation::landscapeLeft), -90);
  EXPECT_EQ(trackRotationDegrees(DeviceOrientation::landscapeRight), 90);
  for (auto other : {DeviceOrientation::unknown, DeviceOrientation::portrait, DeviceOrientation::portraitUpsideDown,
                     DeviceOrientation::faceUp, DeviceOrientation::faceDown}) {
    EXPECT_EQ(trackRotationDegrees(other), 0);
  }
}

TEST_F(ManagerTest, ThirtyOneFramesMakeAOneSecondHevcMovieMovedIntoTheLibrary) {
  manager->setUp(kWidth, kHeight);
  const fs::path written = manager->outputMovieURL();
  EXPECT_EQ(written, documents() / "HV_31_12_2024_23_59_07.MOV");

  // Frames 0 to 30, one more than a second's worth at 30 a second, so that the last one starts at
  // exactly 1 s.
  const RecordingOutcome outcome = record(upTo(30));
  ASSERT_EQ(outcome.kind, RecordingOutcome::Kind::stored) << outcome.message;
  EXPECT_EQ(outcome.frames, 31);
  EXPECT_EQ(outcome.file.parent_path(), root() / "Videos");
  EXPECT_FALSE(fs::exists(written));  // moved, not copied

  const auto info = media::probeMovie(outcome.file);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->codecName, "hevc");
  EXPECT_EQ(info->codecTag, "hvc1");
  EXPECT_EQ(info->width, kWidth);
  EXPECT_EQ(info->height, kHeight);
  EXPECT_EQ(info->frameCount, 31);
  ASSERT_FALSE(info->frameTimes.empty());
  // Frame index / 30 is the time in seconds, so index 30 lies at 30 / 30 = 1.0.
  EXPECT_NEAR(*std::max_element(info->frameTimes.begin(), info->frameTimes.end()), 1.0, 1e-6);
  EXPECT_EQ(info->rotationDegrees, 0);

  const auto videos = library->fetchVideos();
  ASSERT_EQ(videos.count(), 1);
  // The length also covers the time the last frame is shown: 31 / 30 = 1.033 s, not the 1.0 s at
  // which that frame starts.
  EXPECT_NEAR(videos.objectAtIndex(0).duration, 31.0 / 30, 0.02);
}

// The caller never waits for a picture to be rendered: append() returns while
// it is still being made, and a frame offered meanwhile is refused for now.
TEST_F(ManagerTest, FramesAreRenderedAwayFromTheCallersThread) {
  manager->setUp(kWidth, kHeight);
  ASSERT_EQ(append(0, 10), MovieSink::AppendResult::appended);
  std::promise<void> release;
  const imaging::Image held(std::make_shared<HeldPicture>(release.get_future().share()));
  // Accepted although its rendering is stuck in HeldPicture. Calls the manager directly, because
  // the append() helper would wait for the hand-over and never return.
  ASSERT_EQ(manager->append(1, held, context), MovieSink::AppendResult::appended);
  // This must come back at once: the thread that calls it is also the one that releases the held
  // picture below, so waiting here would hang the test.
  EXPECT_EQ(manager->append(2, frame(30), context), MovieSink::AppendResult::notYet);
  // The release has to come before finishHandOver(), which waits for the held picture.
  release.set_value();
  manager->finishHandOver();
  // The refused frame is offered again under the same index, so the movie has no gap.
  ASSERT_EQ(append(2, 30), MovieSink::AppendResult::appended);

  std::promise<RecordingOutcome> finished;
  manager->finishAndStore(3, [&finished](RecordingOutcome o) { finished.set_value(o); });
  const RecordingOutcome outcome = finished.get_future().get();
  ASSERT_EQ(outcome.kind, RecordingOutcome::Kind::stored) << outcome.message;
  EXPECT_EQ(outcome.frames, 3);
  // A frame refused with notYet and taken later does not count as dropped.
  EXPECT_EQ(outcome.dropped, 0);
  EXPECT_EQ(media::probeMovie(outcome.file)->frameCount, 3);
}

TEST_F(ManagerTest, WithBackupOnTheFileStaysInTheDocumentsFolder) {
  defaults.setBool(true, UserDefaults::kBackupOn);
  manager->setUp(kWidth, kHeight);
  // Read before finishing, to compare the path the movie was written to with the one it is stored
  // under.
  const fs::path written = manager->outputMovieURL();
  const RecordingOutcome outcome = record(upTo(2));
  ASSERT_EQ(outcome.kind, RecordingOutcome::Kind::stored) << outcome.message;
  EXPECT_TRUE(fs::exists(written));
  EXPECT_TRUE(fs::exists(outcome.file));
  // Two files now exist, the one written and the library's own, where a run without backup leaves
  // just the second.
  EXPECT_NE(outcome.file, written);
}

TEST_F(ManagerTest, ARefusedLibraryLeavesTheMovieInTheDocumentsFolderAndSaysWhere) {
  // Replaces the fixture's consenting prompt before the movie is offered to the library.
  grantLibrary(false);
  manager->setUp(kWidth, kHeight);
  const RecordingOutcome outcome = record(upTo(3));
  ASSERT_EQ(outcome.kind, RecordingOutcome::Kind::notStored);
  EXPECT_EQ(outcome.file, documents() / "HV_31_12_2024_23_59_07.MOV");
  EXPECT_TRUE(fs::exists(outcome.file));
  EXPECT_NE(outcome.message.find(outcome.file.string()), std::string::npos) << outcome.message;
  EXPECT_EQ(library->fetchVideos().count(), 0);
}

// A finished movie that is not in the library yet (the library refused it, or
// the program was stopped before storing it) keeps its marker: every next
// start offers it to the library again until the library takes it, dated by
// its capture.
TEST_F(ManagerTest, AFinishedMovieNotYetStoredIsStoredAtALaterStartWithItsCaptureDate) {
  library->setAuthorizationPrompt(nullptr);  // no one to ask yet
  manager->setUp(kWidth, kHeight);
  const RecordingOutcome refused = record(upTo(3));
  ASSERT_EQ(refused.kind, RecordingOutcome::Kind::notStored);
  // Read while the file is still in the documents folder, as the reference for the library's date
  // at the end.
  const auto recorded = media::recordedDateOf(refused.file);
  ASSERT_TRUE(recorded);
  // Ends the writer first, so that the calls below find the movie as a new start of the program
  // would.
  manager.reset();

  const std::vector<RecordingOutcome> beforeConsent = storeInterruptedCaptures(*library, documents(), true);
  // The movie is found and reported even though the library still refuses it, and it stays
  // available for the next call.
  ASSERT_EQ(beforeConsent.size(), 1u);
  EXPECT_EQ(beforeConsent[0].kind, RecordingOutcome::Kind::notStored);

  grantLibrary(true);
  const std::vector<RecordingOutcome> afterConsent = storeInterruptedCaptures(*library, documents(), true);
  ASSERT_EQ(afterConsent.size(), 1u);
  ASSERT_EQ(afterConsent[0].kind, RecordingOutcome::Kind::stored) << afterConsent[0].message;
  EXPECT_EQ(afterConsent[0].frames, 4);
  const auto videos = library->fetchVideos();
  ASSERT_EQ(videos.count(), 1);
  // Compared in whole seconds with the date read from the file, so a video dated by when it was
  // stored instead of when it was captured can be told apart.
  EXPECT_EQ(videos.objectAtIndex(0).creationDate.toSecsSinceEpoch(), recorded->toSecsSinceEpoch());
  EXPECT_TRUE(storeInterruptedCaptures(*library, documents(), true).empty());  // stored once
}

// The disk fills up during a capture: the movie stops taking frames, the
// frames already written are kept and said to be, and the next start (with
// space again) stores them.
TEST_F(ManagerTest, AFullDiskStopsTheMovieAndKeepsEveryFrameAlreadyWritten) {
  // Atomic because the test's thread sets it while writes on other threads may be reading it.
  std::atomic<bool> diskFull = false;
  files::SystemCalls calls = files::SystemCalls::native();
  const auto failWhenFull = [&diskFull](auto native) {
    // The return type is spelled out because -1 is an int and the native call returns ssize_t; two
    // different deduced types would not compile. Setting errno and returning -1 is how the real
    // calls report a full disk.
    return [&diskFull, native](auto... arguments) -> ssize_t {
      if (diskFull) {
        errno = ENOSPC;
        return -1;
      }
      return native(arguments...);
    };
  };
  calls.write = failWhenFull(calls.write);
  calls.pwrite = failWhenFull(calls.pwrite);
  // Held in an optional so that the test can end the replacement midway with reset(), and
  // installed before setUp() so that it is in place for the whole movie.
  std::optional<files::ScopedSystemCalls> seam(std::in_place, calls);

  manager->setUp(kWidth, kHeight);
  for (std::int64_t index = 0; index < 4; ++index) {
    ASSERT_EQ(append(index, static_cast<std::uint8_t>(index * 20)), MovieSink::AppendResult::appended);
  }
  // Waits up to about 30 seconds for all four frames to reach the disk. Filling it sooner would
  // leave the number of kept frames to chance.
  for (int wait = 0; wait < 3000 && manager->framesOnDisk() < 4; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(manager->framesOnDisk(), 4);
  diskFull = true;
  MovieSink::AppendResult result = MovieSink::AppendResult::appended;
  // Writing lags behind appending, so frames may still be accepted after the disk is full. The
  // loop goes on until the failure reaches append(), and index 400 bounds it.
  for (std::int64_t index = 4; index < 400 && result != MovieSink::AppendResult::failed; ++index) {
    result = append(index, static_cast<std::uint8_t>(index));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(result, MovieSink::AppendResult::failed);
  EXPECT_NE(manager->errorMessage().find("the disk is full"), std::string::npos) << manager->errorMessage();

  std::promise<RecordingOutcome> finished;
  manager->finishAndStore(4, [&finished](RecordingOutcome o) { finished.set_value(o); });
  const RecordingOutcome outcome = finished.get_future().get();
  // The outcome is notStored, not failed, because a movie with four frames survives; the reason it
  // stopped is given separately in writeFailure.
  EXPECT_EQ(outcome.kind, RecordingOutcome::Kind::notStored);
  EXPECT_NE(outcome.writeFailure.find("the disk is full"), std::string::npos) << outcome.writeFailure;
  EXPECT_EQ(outcome.frames, 4);
  EXPECT_NE(outcome.message.find("next time"), std::string::npos) << outcome.message;
  manager.reset();

  // Storing the kept movie needs working writes again, so the replacement must end before the next
  // call.
  seam.reset();  // space again
  const std::vector<RecordingOutcome> later = storeInterruptedCaptures(*library, documents(), true);
  ASSERT_EQ(later.size(), 1u);
  ASSERT_EQ(later[0].kind, RecordingOutcome::Kind::stored) << later[0].message;
  EXPECT_EQ(media::probeMovie(later[0].file)->frameCount, outcome.frames);
}

TEST_F(ManagerTest, TwoMoviesInOneSecondShareTheNameButNeverTheFile) {
  defaults.setBool(true, UserDefaults::kBackupOn);  // the first file stays where the second wants to go
  manager->setUp(kWidth, kHeight);
  const fs::path firstName = manager->outputMovieURL();
  const RecordingOutcome first = record(upTo(2));
  manager->setUp(kWidth, kHeight);
  EXPECT_EQ(manager->outputMovieURL(), firstName);  // same second, same name
  // Five frames against the first movie's three, so the counts below show that neither file has
  // overwritten the other.
  const RecordingOutcome second = record(upTo(4));
  ASSERT_EQ(first.kind, RecordingOutcome::Kind::stored);
  ASSERT_EQ(second.kind, RecordingOutcome::Kind::stored);
  EXPECT_NE(first.file, second.file);
  EXPECT_EQ(media::probeMovie(first.file)->frameCount, 3);
  EXPECT_EQ(media::probeMovie(second.file)->frameCount, 5);
  EXPECT_EQ(library->fetchVideos().count(), 2);
}

TEST_F(ManagerTest, LandscapeLeftRotatesTheTrack) {
  manager->setCurrentOrientation(DeviceOrientation::landscapeLeft);
  manager->setUp(kWidth, kHeight);
  const RecordingOutcome outcome = record(upTo(1));
  ASSERT_EQ(outcome.kind, RecordingOutcome::Kind::stored) << outcome.message;
  EXPECT_EQ(media::probeMovie(outcome.file)->rotationDegrees, -90);
}

TEST_F(ManagerTest, AMovieThatCannotBeCreatedIsAFailureNotASilentSuccess) {
  // A documents "folder" that is a file: nothing can be created in it, whatever the rights.
  const fs::path notAFolder = root() / "not-a-folder";
  std::ofstream(notAFolder) << "x";
  manager = std::make_unique<TimeLapseManager>(*library, defaults, notAFolder);
  manager->setUp(kWidth, kHeight);
  // setUp() returns nothing, so the first append is where the caller learns that the movie could
  // not be created.
  EXPECT_EQ(append(0, 10), MovieSink::AppendResult::failed);
  EXPECT_FALSE(manager->errorMessage().empty());
  std::promise<RecordingOutcome> outcome;
  // The handler must be called even when there is no movie to finish; otherwise get() below would
  // block for ever.
  manager->finishAndStore(1, [&outcome](RecordingOutcome o) { outcome.set_value(o); });
  EXPECT_EQ(outcome.get_future().get().kind, RecordingOutcome::Kind::failed);
}

TEST_F(ManagerTest, AnAbandonedMovieLeavesNothingBehind) {
  manager->setUp(kWidth, kHeight);
  ASSERT_EQ(append(0, 10), MovieSink::AppendResult::appended);
  manager->abandon();
  EXPECT_FALSE(manager->hasPreparedMovie());
  // Checks the whole folder, not just the movie's path, so a leftover marker beside it would fail
  // the test too.
  EXPECT_TRUE(fs::is_empty(documents()));
}

// A capture is being written while its writer holds the marker; one whose
// writer is gone is an interrupted capture instead.
TEST(InterruptedCaptures, OnlyMoviesWhoseWriterLivesAreBeingWritten) {
  QTemporaryDir folder;
  const fs::path documents = folder.path().toStdString();
  // Kept in a variable so that its hold lasts through the checks; the abandoned one goes out of
  // scope at once.
  media::ProgressMarker live = media::ProgressMarker::create(documents / "live.MOV");
  { media::ProgressMarker abandoned = media::ProgressMarker::create(documents / "abandoned.MOV"); }
  // The marker file outlives its object, so its presence alone does not mean that a movie is still
  // being written.
  EXPECT_TRUE(fs::exists(media::ProgressMarker::markerOf(documents / "abandoned.MOV")));
  EXPECT_EQ(capturesBeingWritten(documents), std::vector<fs::path>{documents / "live.MOV"});
  live.remove();
  EXPECT_TRUE(capturesBeingWritten(documents).empty());
}

}  // namespace
}  // namespace tempello
