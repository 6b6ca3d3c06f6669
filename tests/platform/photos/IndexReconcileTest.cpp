// The index never hides a movie: its log may be lost or spoilt, movies may
// arrive in the folder without a row, and stores may be cut short.
#include "platform/photos/AssetIndex.h"
#include "platform/photos/Database.h"
#include "platform/photos/FolderReconcile.h"
#include "platform/photos/PhotoLibrary.h"

#include "tests/platform/photos/LibraryTesting.h"
#include "tests/platform/photos/TestMovies.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace tempello::photos {
namespace {

namespace fs = std::filesystem;
using namespace testing;

// Adds two things to the library fixture: the path of the index's write-ahead log, and a store
// made by a process that ends without closing its library, so that a log can be left on disk to
// spoil.
class PhotosIndexReconcile : public LibraryTest {
 protected:
  // SQLite appends -wal to the whole file name, so library.sqlite has its log in
  // library.sqlite-wal; replacing the extension would point at another file.
  fs::path log() const { return locations().index.string() + "-wal"; }

  // Stores a movie from a second process that ends without closing its library.
  QString storeInProcessLeftOpen(const fs::path& movie) {
    const LibraryLocations where = locations();
    QProcess tool;
    tool.start(PHOTOS_STORE_TOOL,
               {QString::fromStdString(where.folder.string()), QString::fromStdString(where.index.string()),
                QString::fromStdString(where.thumbnails.string()), QString::fromStdString(where.authorization.string()),
                QString::fromStdString(movie.string()), "--leave-open"});
    // The wait comes first because the exit code and the whole output are there only once the
    // process has ended. The checks are EXPECT, as ASSERT cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(tool.waitForFinished(static_cast<int>(std::chrono::milliseconds(kHangLimit).count())));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    // The whole standard output is taken as the new movie's identifier. The white space around it
    // must go, or it would not equal the identifier read from the index.
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
  }
};

TEST_F(PhotosIndexReconcile, ALostOrSpoiltLogHidesNoStoredMovie) {
  enum class Spoil { deleted, garbled, truncated };
  const std::pair<const char*, Spoil> cases[] = {
      {"log deleted", Spoil::deleted}, {"log garbled", Spoil::garbled}, {"log cut short", Spoil::truncated}};
  for (const auto& [name, spoil] : cases) {
    SCOPED_TRACE(name);
    // The cases share one temporary root, so folder and index are both removed; rows or numbered
    // file names of the case before would otherwise be counted in this one.
    fs::remove_all(locations().folder);
    fs::remove_all(locations().index.parent_path());
    std::vector<QString> stored;
    QString favourite;
    {
      auto library = openLibrary();
      for (const char* movie : {"one.MOV", "two.MOV"}) stored.push_back(storeAndWait(*library, movieInInbox(movie), true)->localIdentifier);
      favourite = stored.back();
      // The favourite mark is kept in the index and not in the movie file. If it is still there at
      // the end, the row survived and was not made again from the folder.
      ASSERT_TRUE(toggleFavoriteAndWait(*library, *library->fetchAsset(favourite)).success);
    }
    stored.push_back(storeInProcessLeftOpen(movieInInbox("three.MOV")));
    switch (spoil) {
      case Spoil::deleted: fs::remove(log()); break;
      case Spoil::garbled: std::ofstream(log(), std::ios::binary | std::ios::trunc) << std::string(40'000, 'x'); break;
      case Spoil::truncated: {
        // The log is read before the stream is made, since opening it with trunc empties the file.
        const std::string bytes = contentsOf(log());
        std::ofstream(log(), std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 2);
        break;
      }
    }
    auto library = openLibrary();
    const FetchResult videos = library->fetchVideos();
    ASSERT_TRUE(videos.ok()) << videos.error().toStdString();
    // The same items, not movies found again: the index file itself held every row.
    EXPECT_EQ(identifiersOf(videos), (std::vector<QString>{stored[2], stored[1], stored[0]}));
    EXPECT_TRUE(library->fetchAsset(favourite).value_or(Asset{}).isFavorite);
  }
}

// An index whose table lived only in a log that is gone is set aside and made
// again from the folder, as a damaged one is.
TEST_F(PhotosIndexReconcile, AnIndexThatLostItsTableWithItsLogIsMadeAgain) {
  fs::create_directories(locations().folder);
  fs::create_directories(locations().index.parent_path());
  // The movie goes straight into the folder and gets no row, so it can be listed only if the
  // folder itself is read.
  copyTestMovie(TestMovie::stripesDated, locations().folder / "dated.MOV");
  {
    // The block closes this connection before the library opens the same file.
    auto index = Database::open(locations().index, std::chrono::seconds(5));
    ASSERT_TRUE(index.ok());
    ASSERT_TRUE(index.value()->execute("CREATE TABLE unrelated (x)").ok());  // the file holds a page or more
  }
  // Guards the premise: a file of 0 bytes would be a different case from a database that lacks the
  // library's table.
  ASSERT_GT(fs::file_size(locations().index), 0u);
  ::testing::internal::CaptureStderr();
  // Standard error is already captured here, so the message is caught whether opening or the first
  // fetch prints it.
  auto library = openLibrary();
  const FetchResult videos = library->fetchVideos();
  const std::string said = ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(videos.count(), 1) << said;
  // The date comes from the movie's own capture time, not from the moment the index was made
  // again.
  EXPECT_EQ(videos.objectAtIndex(0).creationDate, QDateTime::fromMSecsSinceEpoch(kTestMovieCreatedMs, Qt::UTC));
  EXPECT_NE(said.find("set aside as"), std::string::npos) << said;
  EXPECT_TRUE(fs::exists(locations().index.string() + ".corrupt-1"));
}

// Each opening brings the index in line with the folder; what the index had stays.
TEST_F(PhotosIndexReconcile, OpeningReconcilesTheIndexWithTheFolder) {
  Asset kept, gone;
  {
    // Both stores are dated by this fixed clock, 14 November 2023, which is later than the capture
    // date of the movie put in by hand; that one therefore comes last in the newest-first list.
    auto library = openLibrary([] { return QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC); });
    kept = storeAndWait(*library, movieInInbox("kept.MOV"), true).value_or(Asset{});
    gone = storeAndWait(*library, movieInInbox("gone.MOV"), true).value_or(Asset{});
    ASSERT_TRUE(toggleFavoriteAndWait(*library, kept).success);
  }
  const fs::path folder = locations().folder;
  copyTestMovie(TestMovie::stripesDated, folder / "arrived.MOV");     // put there by hand
  // A hard link shares the inode, and that is how the plan tells a second name from a second
  // movie. A copy would be indexed as a movie of its own.
  fs::create_hard_link(folder / "kept.MOV", folder / "kept-2.MOV");   // a store cut short
  fs::remove(folder / "gone.MOV");
  std::ofstream(folder / "notes.txt") << "not a movie";

  auto library = openLibrary();
  const FetchResult videos = library->fetchVideos();
  // The three are kept, gone and arrived: the second link of kept.MOV adds no item, and neither
  // does the text file.
  ASSERT_EQ(videos.count(), 3);
  const Asset arrived = videos.objectAtIndex(2);  // the oldest: dated by its capture
  EXPECT_EQ(arrived.creationDate, QDateTime::fromMSecsSinceEpoch(kTestMovieCreatedMs, Qt::UTC));
  EXPECT_GT(arrived.duration, 0);
  EXPECT_EQ(playableFileAndWait(*library, arrived), folder / "arrived.MOV");
  EXPECT_TRUE(library->fetchAsset(kept.localIdentifier).value_or(Asset{}).isFavorite);
  EXPECT_EQ(playableFileAndWait(*library, kept), folder / "kept.MOV");
  EXPECT_TRUE(library->fetchAsset(gone.localIdentifier));  // listed, its file missing
  EXPECT_EQ(playableFileAndWait(*library, gone), std::nullopt);
  // Reconciling removed kept-2.MOV from the folder but left notes.txt alone, since it is not a
  // movie.
  EXPECT_EQ(libraryFolderNames(), (std::vector<std::string>{"arrived.MOV", "kept.MOV", "notes.txt"}));
}

// A store cut short between placing the movie's link and indexing it leaves
// the link; storing the movie again indexes that one, and makes no other.
TEST_F(PhotosIndexReconcile, StoringAMovieWhoseStoreWasCutShortIndexesItOnce) {
  // The link can be met in two ways: by the store itself, in a library whose index was opened
  // before the link appeared, or by a newly opened library. Both must end with one item and one
  // file.
  for (const bool reopened : {false, true}) {
    SCOPED_TRACE(reopened ? "the index reconciled in between" : "the same library object");
    fs::remove_all(locations().folder);
    fs::remove_all(locations().index.parent_path());
    auto library = openLibrary();
    ASSERT_TRUE(library->fetchVideos().ok());  // the index is open before the link appears
    const fs::path source = movieInInbox("HV_24_12_2022_18_00_00.MOV");
    // The library folder was removed above and nothing but the library makes it again, so this
    // line needs the opening and the fetch before it.
    fs::create_hard_link(source, locations().folder / source.filename());
    // The new library is opened while the old one still exists; the old one is destroyed by the
    // assignment afterwards.
    if (reopened) library = openLibrary();
    const auto stored = storeAndWait(*library, source, true);
    ASSERT_TRUE(stored);
    EXPECT_EQ(identifiersOf(library->fetchVideos()), std::vector{stored->localIdentifier});
    EXPECT_EQ(libraryFolderNames(), std::vector<std::string>{source.filename()});
    // The store was asked to move the movie, so the source goes even though its link was in the
    // folder beforehand.
    EXPECT_FALSE(fs::exists(source));
  }
}

// Tests the decision alone, on plain values and without a disk. Each file is given as name, device
// and inode; rows holds the names the index lists.
TEST(PhotosReconcilePlan, IndexesUnlistedFilesOnceAndDropsFurtherLinks) {
  struct Case {
    const char* name;
    std::vector<FolderFile> files;
    std::unordered_set<std::string> rows;
    std::vector<std::string> toIndex, extraLinks;
  };
  // Where a and a-2 are both inode 10 on device 1 and the row names a-2, the link dropped is a,
  // although it comes first. With neither listed, the first name, a, is indexed and b is dropped.
  // A row without a file asks for nothing, so it stays.
  const Case cases[] = {
      {"all listed", {{"a", 1, 10}, {"b", 1, 11}}, {"a", "b"}, {}, {}},
      {"one unlisted", {{"a", 1, 10}, {"b", 1, 11}}, {"a"}, {"b"}, {}},
      {"a second link of a listed movie", {{"a", 1, 10}, {"a-2", 1, 10}}, {"a-2"}, {}, {"a"}},
      {"two links, neither listed", {{"a", 1, 10}, {"b", 1, 10}}, {}, {"a"}, {"b"}},
      {"same inode on another device is another file", {{"a", 1, 10}, {"b", 2, 10}}, {"a"}, {"b"}, {}},
      {"a row whose file is gone", {{"a", 1, 10}}, {"a", "gone"}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ReconcilePlan plan = planReconcile(c.files, c.rows);
    EXPECT_EQ(plan.toIndex, c.toIndex);
    EXPECT_EQ(plan.extraLinks, c.extraLinks);
  }
}

// Holds the index's lock file as another process opening the library does.
class HeldLock {
 public:
  explicit HeldLock(const fs::path& indexFile) {
    // The lock is taken before any library has been opened, so the index's directory may not exist
    // yet.
    fs::create_directories(indexFile.parent_path());
    fd_ = ::open(AssetIndex::lockFileOf(indexFile).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // flock belongs to the open file description, so a descriptor opened separately conflicts with
    // this one even inside the same process. That is why no second process is needed here.
    EXPECT_EQ(::flock(fd_, LOCK_EX), 0);
  }
  ~HeldLock() { release(); }
  // Closing the descriptor gives up the lock. Setting it to -1 lets the destructor call this again
  // after an early release without closing a number that may have been reused.
  void release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

TEST_F(PhotosIndexReconcile, WaitingForAnotherProcessIsSaidAndGivenUpAtTheLimit) {
  const std::string waiting = "Waiting for another Tempello process using the video library…";
  auto occurrences = [](const std::string& text, const std::string& line) {
    std::size_t count = 0;
    // The search resumes one character after each match, so a repeated message is counted each
    // time it appears.
    for (auto at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++count;
    return count;
  };
  {
    SCOPED_TRACE("held past the limit");
    HeldLock held(locations().index);
    // Opened directly because openLibrary has no parameter for the limit. The message gives whole
    // seconds, so 2500 ms is reported as 2 s.
    auto library = PhotoLibrary::open(locations(), {}, std::chrono::milliseconds(2500));
    ::testing::internal::CaptureStderr();
    const FetchResult videos = library->fetchVideos();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(videos.ok());
    EXPECT_NE(videos.error().indexOf("gave up after 2 s waiting for another Tempello process"), -1)
        << videos.error().toStdString();
    EXPECT_EQ(occurrences(said, waiting), 1u) << said;
  }
  {
    SCOPED_TRACE("let go before the limit");
    HeldLock held(locations().index);
    auto library = PhotoLibrary::open(locations(), {}, std::chrono::seconds(30));
    // The fetch below blocks this thread, so another one has to release the lock. After 1.5 s the
    // waiting message has had time to appear, and the 30 s limit is still far off.
    std::thread letGo([&held] {
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      held.release();
    });
    ::testing::internal::CaptureStderr();
    const FetchResult videos = library->fetchVideos();
    const std::string said = ::testing::internal::GetCapturedStderr();
    // Joined before held goes out of scope, because the thread uses it by reference and its
    // descriptor has no lock of its own.
    letGo.join();
    EXPECT_TRUE(videos.ok()) << videos.error().toStdString();
    EXPECT_EQ(occurrences(said, waiting), 1u) << said;
  }
}

}  // namespace
}  // namespace tempello::photos
