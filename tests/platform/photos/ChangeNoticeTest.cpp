/*
 * Checks that changes to a photo library reach its observers with the right details. A typical
 * test stores a few movies, starts observing, makes changes through a library object or a second
 * process, and waits for the observer's notice. Storing before observing keeps the setup out of
 * the counted changes. Lists run newest first, so the last asset stored is at position 0.
 */
#include "platform/photos/PhotoLibrary.h"

#include "tests/platform/photos/LibraryTesting.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace tempello::photos {
namespace {

namespace fs = std::filesystem;
using namespace testing;
using Ids = std::vector<QString>;

class PhotosChangeNotice : public LibraryTest {
 protected:
  // Stores `count` copies of the test movie; answers them in the order stored.
  std::vector<Asset> storeSeveral(PhotoLibrary& library, int count) {
    // A failed store is reported and left out, so the answer is then shorter than count.
    std::vector<Asset> stored;
    for (int i = 0; i < count; ++i) {
      const auto asset = storeAndWait(library, movieInInbox(), true);
      EXPECT_TRUE(asset);
      if (asset) stored.push_back(*asset);
    }
    return stored;
  }
};

TEST_F(PhotosChangeNotice, AStoredVideoIsInsertedOnTop) {
  // Declared before the library, so the library is destroyed first and the observer is still there
  // for any last notice.
  KeepingObserver observer(KeepingObserver::Mode::following);
  auto library = openLibrary();
  storeSeveral(*library, 2);
  observer.observe(*library);

  const auto stored = storeAndWait(*library, movieInInbox(), true);
  ASSERT_TRUE(stored);
  const ChangeDetails details = observer.waitForChange(1);
  EXPECT_TRUE(details.hasIncrementalChanges);
  EXPECT_EQ(identifiersOf(details.insertedObjects), Ids{stored->localIdentifier});
  EXPECT_EQ(details.insertedIndexes, std::vector{0});
  EXPECT_TRUE(details.removedObjects.empty());
  // Without removals there is no index list, not an empty one.
  EXPECT_FALSE(details.removedIndexes);
  EXPECT_TRUE(details.changedObjects.empty());
  EXPECT_EQ(details.fetchResultAfterChanges.count(), 3);
  EXPECT_EQ(identifiersOf(details.fetchResultAfterChanges), identifiersOf(library->fetchVideos()));
}

TEST_F(PhotosChangeNotice, DeletingSeveralRemovesThemAtTheirPositionsBeforeTheChange) {
  KeepingObserver observer(KeepingObserver::Mode::following);
  auto library = openLibrary();
  const std::vector<Asset> s = storeSeveral(*library, 5);  // listed s4 s3 s2 s1 s0
  observer.observe(*library);

  // s[3] is listed at 1 and s[1] at 3. Both positions count before the change: removed one after
  // the other, s[1] would be at 2 by then. The details follow list order, not the order passed
  // here.
  const Completed deleted = deleteAndWait(*library, {s[1], s[3]});
  EXPECT_TRUE(deleted.success) << deleted.error.toStdString();
  const ChangeDetails details = observer.waitForChange(1);
  EXPECT_EQ(details.removedIndexes, std::vector({1, 3}));
  EXPECT_EQ(identifiersOf(details.removedObjects), identifiersOf({s[3], s[1]}));
  EXPECT_TRUE(details.insertedObjects.empty());
  EXPECT_TRUE(details.insertedIndexes.empty());
  EXPECT_EQ(identifiersOf(details.fetchResultAfterChanges), identifiersOf({s[4], s[2], s[0]}));
  // The movies' files go too: five stored less two deleted leave three.
  EXPECT_EQ(libraryFolderNames().size(), 3u);
  EXPECT_FALSE(playableFileAndWait(*library, s[1]));
  EXPECT_TRUE(playableFileAndWait(*library, s[2]));
}

TEST_F(PhotosChangeNotice, AFavouriteToggleIsAChangedObject) {
  KeepingObserver observer(KeepingObserver::Mode::following);
  auto library = openLibrary();
  const std::vector<Asset> s = storeSeveral(*library, 2);
  observer.observe(*library);

  for (bool expected : {true, false}) {
    SCOPED_TRACE(expected);
    EXPECT_TRUE(toggleFavoriteAndWait(*library, s[0]).success);
    // The number is the running count of changes: setting gives the first, clearing the second.
    const ChangeDetails details = observer.waitForChange(expected ? 1 : 2);
    ASSERT_EQ(identifiersOf(details.changedObjects), Ids{s[0].localIdentifier});
    EXPECT_EQ(details.changedObjects[0].isFavorite, expected);
    EXPECT_TRUE(details.insertedObjects.empty());
    EXPECT_FALSE(details.removedIndexes);
    // s[0] is the older of two, at 1, and a toggle doesn't move it.
    EXPECT_EQ(details.fetchResultAfterChanges.objectAtIndex(1).isFavorite, expected);
    EXPECT_EQ(library->fetchAsset(s[0].localIdentifier)->isFavorite, expected);
  }
}

TEST_F(PhotosChangeNotice, AResultSeveralChangesBehindGetsEverythingSince) {
  KeepingObserver lagging(KeepingObserver::Mode::lagging);
  auto library = openLibrary();
  const std::vector<Asset> s = storeSeveral(*library, 3);  // listed s2 s1 s0
  lagging.observe(*library);

  // Four changes turn s2 s1 s0 into y x s2 s0. The one set of details has to cover them all, with
  // x and y at 1 and 0 in the new list and s1 at 1 in the old one.
  const auto x = storeAndWait(*library, movieInInbox(), true);
  EXPECT_TRUE(deleteAndWait(*library, {s[1]}).success);
  EXPECT_TRUE(toggleFavoriteAndWait(*library, s[0]).success);
  const auto y = storeAndWait(*library, movieInInbox(), true);
  ASSERT_TRUE(x && y);

  // Waits for the result to arrive at the current list, as opposed to counting notices.
  const ChangeDetails details = lagging.waitForChangeTo(library->fetchVideos());
  EXPECT_EQ(identifiersOf(details.insertedObjects), identifiersOf({*y, *x}));
  EXPECT_EQ(details.insertedIndexes, std::vector({0, 1}));
  EXPECT_EQ(identifiersOf(details.removedObjects), Ids{s[1].localIdentifier});
  EXPECT_EQ(details.removedIndexes, std::vector{1});
  ASSERT_EQ(identifiersOf(details.changedObjects), Ids{s[0].localIdentifier});
  EXPECT_TRUE(details.changedObjects[0].isFavorite);
  EXPECT_EQ(identifiersOf(details.fetchResultAfterChanges), identifiersOf({*y, *x, s[2], s[0]}));
}

TEST_F(PhotosChangeNotice, AnotherLibraryObjectOverTheSameIndexHearsEveryChange) {
  KeepingObserver observer(KeepingObserver::Mode::following);
  auto writer = openLibrary();
  auto reader = openLibrary();
  const std::vector<Asset> s = storeSeveral(*writer, 1);
  // The observer listens to reader while all changes go through writer, so news has to travel
  // through what the two share.
  observer.observe(*reader);

  const auto x = storeAndWait(*writer, movieInInbox(), true);
  ASSERT_TRUE(x);
  ChangeDetails details = observer.waitForChange(1);
  EXPECT_EQ(identifiersOf(details.insertedObjects), Ids{x->localIdentifier});
  EXPECT_EQ(details.insertedIndexes, std::vector{0});

  EXPECT_TRUE(toggleFavoriteAndWait(*writer, *x).success);
  details = observer.waitForChange(2);
  EXPECT_EQ(identifiersOf(details.changedObjects), Ids{x->localIdentifier});

  EXPECT_TRUE(deleteAndWait(*writer, {s[0]}).success);
  details = observer.waitForChange(3);
  // x was stored later and lies on top, which puts s[0] at 1.
  EXPECT_EQ(details.removedIndexes, std::vector{1});
  EXPECT_EQ(identifiersOf(details.fetchResultAfterChanges), identifiersOf(reader->fetchVideos()));
  EXPECT_TRUE(reader->fetchAsset(x->localIdentifier)->isFavorite);
}

// A real second process, as when a headless capture stores a movie while the
// window is open.
TEST_F(PhotosChangeNotice, AnotherProcessStoringAMovieIsHeard) {
  KeepingObserver observer(KeepingObserver::Mode::following);
  auto library = openLibrary();
  observer.observe(*library);

  const LibraryLocations where = locations();
  QProcess tool;
  tool.start(PHOTOS_STORE_TOOL,
             {QString::fromStdString(where.folder.string()), QString::fromStdString(where.index.string()),
              QString::fromStdString(where.thumbnails.string()), QString::fromStdString(where.authorization.string()),
              QString::fromStdString(movieInInbox("HV_7.MOV").string())});
  // Bounded, so a hanging tool fails the test; the exit code is then checked before waiting for a
  // notice that a failed store wouldn't bring.
  ASSERT_TRUE(tool.waitForFinished(static_cast<int>(std::chrono::milliseconds(kHangLimit).count())));
  ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();

  const ChangeDetails details = observer.waitForChange(1);
  ASSERT_EQ(details.insertedObjects.size(), 1u);
  EXPECT_EQ(details.insertedIndexes, std::vector{0});
  // The movie keeps its file name in the library folder.
  EXPECT_EQ(playableFileAndWait(*library, details.insertedObjects[0]), where.folder / "HV_7.MOV");
}

}  // namespace
}  // namespace tempello::photos
