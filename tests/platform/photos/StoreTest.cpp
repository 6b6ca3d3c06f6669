#include "platform/media/MovieProbe.h"
#include "platform/photos/Database.h"
#include "platform/photos/PhotoLibrary.h"

#include "tests/platform/photos/LibraryTesting.h"
#include "tests/platform/photos/TestMovies.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <optional>

#include <sys/resource.h>

namespace tempello::photos {
namespace {

namespace fs = std::filesystem;
using namespace testing;

const QDateTime kSomeMoment = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::UTC);

class PhotosStore : public LibraryTest {};

TEST_F(PhotosStore, MovesOrCopiesTheMovieIntoTheFolderAndIndexesAVideo) {
  for (bool move : {true, false}) {
    SCOPED_TRACE(move ? "move" : "copy");
    auto library = openLibrary([] { return kSomeMoment; });
    const fs::path source = movieInInbox(move ? "moved.MOV" : "copied.MOV");
    const std::string bytes = contentsOf(source);
    const double duration = media::probeMovie(source)->durationSeconds;

    const auto stored = storeAndWait(*library, source, move);
    ASSERT_TRUE(stored);
    EXPECT_EQ(fs::exists(source), !move);
    const fs::path inLibrary = locations().folder / source.filename();
    EXPECT_EQ(contentsOf(inLibrary), bytes);
    EXPECT_EQ(playableFileAndWait(*library, *stored), inLibrary);

    const auto fetched = library->fetchAsset(stored->localIdentifier);
    ASSERT_TRUE(fetched);
    EXPECT_FALSE(fetched->localIdentifier.isEmpty());
    EXPECT_EQ(fetched->mediaType, MediaType::video);
    EXPECT_EQ(fetched->creationDate, kSomeMoment);
    EXPECT_GT(fetched->duration, 0);
    EXPECT_DOUBLE_EQ(fetched->duration, duration);
    EXPECT_FALSE(fetched->isFavorite);
    EXPECT_EQ(stored->creationDate, fetched->creationDate);
    EXPECT_EQ(stored->duration, fetched->duration);
  }
}

TEST_F(PhotosStore, ATakenNameGetsANumberBeforeTheExtension) {
  auto library = openLibrary();
  std::vector<Asset> stored;
  for (int i = 0; i < 3; ++i) {
    const auto asset = storeAndWait(*library, movieInInbox(), false);
    ASSERT_TRUE(asset);
    stored.push_back(*asset);
  }
  EXPECT_EQ(libraryFolderNames(), (std::vector<std::string>{"stripes-2.MOV", "stripes-3.MOV", "stripes.MOV"}));
  const char* expected[] = {"stripes.MOV", "stripes-2.MOV", "stripes-3.MOV"};
  for (std::size_t i = 0; i < stored.size(); ++i)
    EXPECT_EQ(playableFileAndWait(*library, stored[i]), locations().folder / expected[i]);
  EXPECT_NE(stored[0].localIdentifier, stored[1].localIdentifier);
  EXPECT_NE(stored[1].localIdentifier, stored[2].localIdentifier);
}

TEST_F(PhotosStore, NeedsAccessAuthorisedOrLimited) {
  auto library = openLibrary({}, false);
  struct Case {
    AuthorizationStatus status;
    bool allowed;
  };
  const Case cases[] = {{AuthorizationStatus::notDetermined, false},
                        {AuthorizationStatus::restricted, false},
                        {AuthorizationStatus::denied, false},
                        {AuthorizationStatus::authorized, true},
                        {AuthorizationStatus::limited, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.status));
    std::ofstream(locations().authorization) << static_cast<int>(c.status) << "\n";
    ASSERT_EQ(library->authorizationStatus(), c.status);
    const fs::path source = movieInInbox();
    QString error;
    EXPECT_EQ(storeAndWait(*library, source, true, &error).has_value(), c.allowed);
    EXPECT_EQ(error.isEmpty(), c.allowed);
    EXPECT_EQ(fs::exists(source), !c.allowed);
  }
  EXPECT_EQ(library->fetchVideos().count(), 2);
}

// What spoils a store, and how the test brings it about.
enum class Spoiler { missingFile, notAMovie, indexRefusesTheRow, diskFull };

class PhotosStoreFailure : public LibraryTest, public ::testing::WithParamInterface<Spoiler> {};

TEST_P(PhotosStoreFailure, LeavesNothingBehindAndTheSourceUntouched) {
  auto library = openLibrary();
  fs::path source = inbox() / "HV_1.MOV";
  // A move within one file system writes no movie data, so the full disk is met by a copy.
  const bool move = GetParam() != Spoiler::diskFull;
  std::optional<FileSizeLimit> diskFull;
  switch (GetParam()) {
    case Spoiler::missingFile: break;
    case Spoiler::diskFull:
      source = movieInInbox("HV_1.MOV");
      EXPECT_EQ(library->fetchVideos().count(), 0);  // the index exists from here on
      diskFull.emplace(fs::file_size(source) / 2);
      break;
    case Spoiler::notAMovie: std::ofstream(source) << "not a movie at all"; break;
    case Spoiler::indexRefusesTheRow: {
      source = movieInInbox("HV_1.MOV");
      EXPECT_EQ(library->fetchVideos().count(), 0);  // the index exists from here on
      auto index = Database::open(locations().index, std::chrono::seconds(5));
      ASSERT_TRUE(index.ok()) << index.error().toStdString();
      auto trigger = index.value()->execute(
          "CREATE TRIGGER refuse BEFORE INSERT ON assets BEGIN SELECT RAISE(ABORT, 'no more rows'); END");
      ASSERT_TRUE(trigger.ok()) << trigger.error().toStdString();
      break;
    }
  }
  const bool existed = fs::exists(source);
  const std::string bytes = existed ? contentsOf(source) : "";

  QString error;
  EXPECT_FALSE(storeAndWait(*library, source, move, &error));
  diskFull.reset();
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(fs::exists(source), existed);
  if (existed) {
    EXPECT_EQ(contentsOf(source), bytes);
  }
  EXPECT_TRUE(libraryFolderNames().empty());  // no temporary file either
  EXPECT_EQ(library->fetchVideos().count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Spoilers, PhotosStoreFailure,
                         ::testing::Values(Spoiler::missingFile, Spoiler::notAMovie, Spoiler::indexRefusesTheRow,
                                           Spoiler::diskFull),
                         [](const auto& info) {
                           switch (info.param) {
                             case Spoiler::missingFile: return "MissingFile";
                             case Spoiler::notAMovie: return "NotAMovie";
                             case Spoiler::indexRefusesTheRow: return "IndexRefusesTheRow";
                             case Spoiler::diskFull: return "DiskFull";
                           }
                           return "";
                         });

// A movie that tells when it was recorded is dated so, whenever it is stored.
TEST_F(PhotosStore, TheCreationDateIsTheOneTheMovieTells) {
  auto library = openLibrary([] { return kSomeMoment; });
  copyTestMovie(TestMovie::stripesDated, inbox() / "HV_01_01_2001_01_01_01.MOV");
  struct Case {
    fs::path source;
    QDateTime created;
  };
  const Case cases[] = {
      {inbox() / "HV_01_01_2001_01_01_01.MOV", QDateTime::fromMSecsSinceEpoch(kTestMovieCreatedMs, Qt::UTC)},
      {movieInInbox("HV_09_08_2024_07_06_05-2.MOV"), QDateTime(QDate(2024, 8, 9), QTime(7, 6, 5), Qt::LocalTime)},
      {movieInInbox("HV_32_08_2024_07_06_05.MOV"), kSomeMoment},  // not a date
      {movieInInbox("holiday.MOV"), kSomeMoment},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.filename().string());
    const auto stored = storeAndWait(*library, c.source, true);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->creationDate, c.created);
    EXPECT_EQ(library->fetchAsset(stored->localIdentifier)->creationDate, c.created);
  }
}

class PhotosFetch : public LibraryTest {};

TEST_F(PhotosFetch, NewestFirstAndTheLastStoredFirstAmongEquals) {
  const std::vector<QDateTime> dates{kSomeMoment.addSecs(10), kSomeMoment, kSomeMoment.addSecs(10),
                                     kSomeMoment.addSecs(5)};
  std::atomic<std::size_t> next = 0;
  auto library = openLibrary([&] { return dates.at(next++); });
  std::vector<QString> ids;
  for (std::size_t i = 0; i < dates.size(); ++i) {
    const auto stored = storeAndWait(*library, movieInInbox(), false);
    ASSERT_TRUE(stored);
    ids.push_back(stored->localIdentifier);
  }
  const FetchResult videos = library->fetchVideos();
  EXPECT_EQ(identifiersOf(videos), (std::vector{ids[2], ids[0], ids[3], ids[1]}));
  EXPECT_EQ(videos.firstObject()->creationDate, kSomeMoment.addSecs(10));
  EXPECT_EQ(videos.indexOf(ids[1]), 3);
  EXPECT_EQ(library->fetchAsset(ids[3])->creationDate, kSomeMoment.addSecs(5));
  EXPECT_FALSE(library->fetchAsset("no such video"));
}

}  // namespace
}  // namespace tempello::photos
