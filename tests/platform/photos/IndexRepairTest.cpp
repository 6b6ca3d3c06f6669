// The index is a cache of the movies in the library folder: lost or damaged, it
// is made again; a library that cannot be read says so.
#include "platform/photos/Database.h"
#include "platform/photos/PhotoLibrary.h"

#include "tests/platform/photos/LibraryTesting.h"
#include "tests/platform/photos/TestMovies.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <set>

#include <sys/resource.h>

namespace tempello::photos {
namespace {

namespace fs = std::filesystem;
using namespace testing;

// 14 November 2023, later than the December 2022 in the dated file name below, so a movie dated by
// this clock is listed first.
const QDateTime kStoredAt = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);

class PhotosIndexRepair : public LibraryTest {
 protected:
  // The playable files of every video, in list order.
  std::vector<fs::path> filesListed(PhotoLibrary& library) {
    std::vector<fs::path> files;
    const FetchResult videos = library.fetchVideos();
    EXPECT_TRUE(videos.ok()) << videos.error().toStdString();
    // A video without a playable file leaves an empty path in its place, so the other files keep
    // their positions when the list is compared.
    for (const Asset& asset : videos.objects()) files.push_back(playableFileAndWait(library, asset).value_or(""));
    return files;
  }
  // Collects the names beside the index that contain .corrupt-. A set makes the comparison
  // independent of the order in which the directory is read.
  std::set<std::string> asideNames() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(locations().index.parent_path()))
      if (entry.path().filename().string().find(".corrupt-") != std::string::npos) names.insert(entry.path().filename());
    return names;
  }
};

// The cases run one after another on the same library: each damages the index that the case before
// had made again, so the files set aside pile up and their numbering is tested too.
TEST_F(PhotosIndexRepair, ALostOrDamagedIndexIsSetAsideAndMadeAgainFromTheFolder) {
  enum class Damage { garbage, truncated, emptied, deleted };
  struct Case {
    const char* name;
    Damage damage;
    // Whether a damaged file must be found beside the new index. It is false for the missing index
    // alone, as there is nothing to keep.
    bool keptAside;
  };
  const Case cases[] = {{"not a database", Damage::garbage, true},
                        {"cut in the middle", Damage::truncated, true},
                        {"0 bytes", Damage::emptied, true},
                        {"missing", Damage::deleted, false}};
  {
    auto library = openLibrary([] { return kStoredAt; });
    copyTestMovie(TestMovie::stripesDated, inbox() / "dated.MOV");
    ASSERT_TRUE(storeAndWait(*library, inbox() / "dated.MOV", true));
    // This movie gets its date from its file name, 24 December 2022 at 18:00, as checked below.
    ASSERT_TRUE(storeAndWait(*library, movieInInbox("HV_24_12_2022_18_00_00.MOV"), true));
    const auto undated = storeAndWait(*library, movieInInbox("undated.MOV"), true);
    ASSERT_TRUE(undated);
    // Gives the first case a favourite to lose; the later cases get theirs at the end of the loop.
    EXPECT_TRUE(toggleFavoriteAndWait(*library, *undated).success);
  }
  const fs::path folder = locations().folder;
  const std::vector<fs::path> newestFirst{folder / "undated.MOV", folder / "HV_24_12_2022_18_00_00.MOV",
                                          folder / "dated.MOV"};
  const fs::path index = locations().index;
  std::set<std::string> aside;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made undated-first by the store's clock; made again, by the movies' own dates and the file's time.
    fs::last_write_time(folder / "undated.MOV", fs::file_time_type::clock::now());
    std::string damaged;
    switch (c.damage) {
      case Damage::garbage: damaged = std::string(8192, 'x'); break;
      // Keeps the first 4196 bytes, SQLite's header included, so unlike the garbage this file
      // still begins as a database does.
      case Damage::truncated: damaged = contentsOf(index).substr(0, 4096 + 100); break;
      case Damage::emptied: break;
      case Damage::deleted: fs::remove(index); break;
    }
    // A deleted index is left out, because opening the stream would create the file again with 0
    // bytes and repeat the case before.
    if (c.damage != Damage::deleted) std::ofstream(index, std::ios::binary | std::ios::trunc) << damaged;

    auto library = openLibrary();
    EXPECT_EQ(filesListed(*library), newestFirst);
    const FetchResult videos = library->fetchVideos();
    ASSERT_EQ(videos.count(), 3);
    // Favourites are stored in the index and nowhere in the folder, so making the index again
    // loses them.
    for (const Asset& asset : videos.objects()) EXPECT_FALSE(asset.isFavorite);
    EXPECT_EQ(videos.objectAtIndex(2).creationDate, QDateTime::fromMSecsSinceEpoch(kTestMovieCreatedMs, Qt::UTC));
    // The time in a file name carries no zone and is read as local time, while the capture date
    // above is compared in UTC.
    EXPECT_EQ(videos.objectAtIndex(1).creationDate, QDateTime(QDate(2022, 12, 24), QTime(18, 0), Qt::LocalTime));
    EXPECT_GT(videos.objectAtIndex(0).duration, 0);

    const std::set<std::string> nowAside = asideNames();
    // One more file than before, or the same number for the missing index; an earlier file that
    // was overwritten would show up as a count too low.
    EXPECT_EQ(nowAside.size(), aside.size() + (c.keptAside ? 1 : 0));
    for (const std::string& name : nowAside) {
      // Files set aside by earlier cases hold other bytes, so only the new one is compared with
      // what this case wrote.
      if (aside.count(name)) continue;
      EXPECT_EQ(contentsOf(index.parent_path() / name), damaged);  // kept, never deleted
    }
    aside = nowAside;
    // The library works on as before.
    EXPECT_TRUE(toggleFavoriteAndWait(*library, videos.objectAtIndex(0)).success);
    // The mark set here also serves the next case, which must again find it gone.
    EXPECT_TRUE(library->fetchVideos().objectAtIndex(0).isFavorite);
  }
  // Three of the four cases keep a file, and each takes the next free number instead of replacing
  // the one before.
  EXPECT_EQ(aside, (std::set<std::string>{"library.sqlite.corrupt-1", "library.sqlite.corrupt-2",
                                          "library.sqlite.corrupt-3"}));
}

// An index that is fine is not made again: its items keep their identifiers
// and favourites, and a movie the folder holds besides is added to them.
TEST_F(PhotosIndexRepair, AHealthyIndexIsKeptAsItIs) {
  Asset favourite;
  {
    auto library = openLibrary();
    favourite = storeAndWait(*library, movieInInbox(), true).value_or(Asset{});
    EXPECT_TRUE(toggleFavoriteAndWait(*library, favourite).success);
  }
  // Copied in while no library is open, so the movie has no row until the next opening finds it.
  // Its capture date puts it after the movie just stored.
  copyTestMovie(TestMovie::stripesDated, locations().folder / "stray.MOV");
  auto library = openLibrary();
  const FetchResult videos = library->fetchVideos();
  ASSERT_EQ(videos.count(), 2);
  EXPECT_EQ(videos.objectAtIndex(0).localIdentifier, favourite.localIdentifier);
  EXPECT_TRUE(videos.objectAtIndex(0).isFavorite);
  EXPECT_EQ(playableFileAndWait(*library, videos.objectAtIndex(1)), locations().folder / "stray.MOV");
  EXPECT_TRUE(asideNames().empty());
}

TEST_F(PhotosIndexRepair, ALibraryThatCannotBeReadSaysWhyInsteadOfLookingEmpty) {
  enum class Fault { indexIsAFolder, folderIsAFile, diskFull };
  const std::pair<const char*, Fault> cases[] = {
      {"the index is a folder", Fault::indexIsAFolder},
      {"the library folder is a file", Fault::folderIsAFile},
      {"the disk is full", Fault::diskFull},
  };
  for (const auto& [name, fault] : cases) {
    SCOPED_TRACE(name);
    fs::remove_all(locations().folder);
    fs::remove_all(locations().index.parent_path());
    fs::create_directories(locations().index.parent_path());
    // Made before the fault is set up, since copying the movie would itself run into the limit on
    // file size.
    const fs::path source = movieInInbox();
    // Holds the limit for as long as the object exists; the optional lets one case set it and the
    // others go without.
    std::optional<FileSizeLimit> diskFull;
    switch (fault) {
      // A directory stands where the database file should be, so SQLite cannot open it.
      case Fault::indexIsAFolder: fs::create_directories(locations().index); break;
      case Fault::folderIsAFile: std::ofstream(locations().folder) << "not a folder"; break;
      case Fault::diskFull: diskFull.emplace(512); break;
    }
    auto library = openLibrary();
    const FetchResult videos = library->fetchVideos();
    // The store must fail as well, not just the fetch. It is asked to copy, so the source is not
    // its to remove.
    EXPECT_FALSE(storeAndWait(*library, source, false));
    // Lifted once the fetch and the store have answered, so that output written by the checks
    // below does not fall under the limit.
    diskFull.reset();
    EXPECT_FALSE(videos.ok());
    EXPECT_FALSE(videos.error().isEmpty());
    // A failed result still answers count, with 0, which is why a caller has to ask ok to tell
    // failure from an empty library.
    EXPECT_EQ(videos.count(), 0);
    if (fault == Fault::folderIsAFile) {
      EXPECT_TRUE(videos.error().contains("library folder")) << videos.error().toStdString();
    }
  }
}

TEST_F(PhotosIndexRepair, NamesThatAreNotUtf8StayReachable) {
  // A lone e9 byte and the bytes ff and fe are not valid UTF-8, so decoding them to text and back
  // would change the name. The line break is valid, but would split a name handled line by line.
  const std::string names[] = {"caf\xe9.MOV", "two\nlines.MOV", "\xff\xfe.MOV"};
  std::vector<Asset> stored;
  {
    auto library = openLibrary();
    for (const std::string& name : names) {
      const auto asset = storeAndWait(*library, movieInInbox(name), true);
      ASSERT_TRUE(asset) << name;
      stored.push_back(*asset);
      EXPECT_EQ(playableFileAndWait(*library, *asset), locations().folder / name);
    }
  }
  auto library = openLibrary();  // read back from the index
  for (std::size_t i = 0; i < stored.size(); ++i)
    EXPECT_EQ(playableFileAndWait(*library, stored[i]), locations().folder / names[i]);
  // Deleting has to find the file by its exact bytes too; a changed name would leave it in the
  // folder.
  EXPECT_TRUE(deleteAndWait(*library, {stored[0]}).success);
  EXPECT_FALSE(fs::exists(locations().folder / names[0]));
  EXPECT_TRUE(fs::exists(locations().folder / names[1]));
  fs::remove_all(locations().folder);  // QTemporaryDir cannot name them
}

// Indexes written before file names were kept as bytes are read and brought up to date.
TEST_F(PhotosIndexRepair, AnIndexOfTheEarlierLayoutIsReadAndUpdated) {
  fs::create_directories(locations().index.parent_path());
  fs::create_directories(locations().folder);
  // The name has letters outside ASCII, so reading it from a text column gives the right file only
  // if its UTF-8 bytes come through unchanged.
  copyTestMovie(TestMovie::stripes, locations().folder / "été.MOV");
  {
    auto index = Database::open(locations().index, std::chrono::seconds(5));
    ASSERT_TRUE(index.ok());
    // The row is inserted by position: 1600000000000 is the creation date in milliseconds, 13
    // September 2020, 0.2 the duration and the 1 after it the favourite mark. The checks below
    // expect these values back.
    ASSERT_TRUE(index.value()
                    ->execute("CREATE TABLE assets (id INTEGER PRIMARY KEY, local_identifier TEXT NOT NULL UNIQUE,"
                              " media_type INTEGER NOT NULL, creation_date INTEGER NOT NULL, duration REAL NOT NULL,"
                              " is_favorite INTEGER NOT NULL DEFAULT 0, file_name TEXT NOT NULL);"
                              "CREATE INDEX assets_newest_first ON assets (creation_date DESC, id DESC);"
                              "INSERT INTO assets VALUES (1, 'old-one', 2, 1600000000000, 0.2, 1, 'été.MOV');")
                    .ok());
  }
  auto library = openLibrary();
  const auto asset = library->fetchAsset("old-one");
  ASSERT_TRUE(asset);
  EXPECT_TRUE(asset->isFavorite);
  EXPECT_EQ(asset->creationDate, QDateTime::fromMSecsSinceEpoch(1'600'000'000'000, Qt::UTC));
  EXPECT_EQ(playableFileAndWait(*library, *asset), locations().folder / "été.MOV");
  // Storing under the same name shows that the updated table takes new rows, and that the old file
  // keeps its name while the new one becomes été-2.MOV.
  const auto another = storeAndWait(*library, movieInInbox("été.MOV"), true);
  ASSERT_TRUE(another);
  EXPECT_EQ(playableFileAndWait(*library, *another), locations().folder / "été-2.MOV");
  // An older layout is brought up to date in place; treating it as damage would have lost the
  // identifier and the favourite.
  EXPECT_TRUE(asideNames().empty());
}

// Links planted where the library writes are never written through.
TEST_F(PhotosIndexRepair, PlantedLinksAreNotWrittenThrough) {
  const fs::path outside = fs::path(root_.path().toStdString()) / "outside";
  fs::create_directories(outside);
  std::ofstream(outside / "precious") << "precious";
  fs::create_directories(locations().index.parent_path());
  // The library gives its change signal through the file named after the index with -changed
  // added; here that name leads to a file outside.
  fs::create_symlink(outside / "precious", locations().index.string() + "-changed");
  fs::create_symlink(outside / "precious", inbox() / "linked.MOV");

  auto library = openLibrary();
  EXPECT_TRUE(storeAndWait(*library, movieInInbox(), true));  // the change signal cannot be given, the store stands
  QString error;
  // A source that is itself a link is refused with an error, even though moving was asked for.
  EXPECT_FALSE(storeAndWait(*library, inbox() / "linked.MOV", true, &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(contentsOf(outside / "precious"), "precious");
  // The links are left as they were, neither replaced by plain files nor removed.
  EXPECT_TRUE(fs::is_symlink(locations().index.string() + "-changed"));
  EXPECT_TRUE(fs::is_symlink(inbox() / "linked.MOV"));
  EXPECT_EQ(library->fetchVideos().count(), 1);
  // is_symlink looks at the entry itself and does not follow it, so a link that had been moved
  // into the folder would be found here.
  for (const auto& entry : fs::directory_iterator(locations().folder)) EXPECT_FALSE(entry.is_symlink());
}

}  // namespace
}  // namespace tempello::photos
