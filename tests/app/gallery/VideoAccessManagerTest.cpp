// The video list: its order whatever the order of the library's answers, the
// first page, paging, and the library's insertions and removals as the screens
// see them.
#include "app/gallery/HVVideoAccessManager.h"
#include "tests/app/gallery/ScriptedLibrary.h"
#include "tests/support/EventLoop.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <numeric>
#include <random>

namespace tempello::gallery {
namespace {

using testing::ScriptedLibrary;
using tempello::testing::runEventsUntil;

std::vector<QString> idsOf(const std::vector<UrlAssetVideo>& list) {
  std::vector<QString> ids;
  for (const auto& video : list) ids.push_back(video.asset.localIdentifier);
  return ids;
}

std::vector<QString> videos(int from, int to) {
  std::vector<QString> ids;
  for (int n = from; n < to; ++n) ids.push_back(QStringLiteral("v%1").arg(n));
  return ids;
}

// A grid that records what it is told; batches finish when the test says so.
class RecordingGrid : public QObject, public GalleryScreen {
 public:
  void reloadData() override { ++reloads; }
  void deleteItems(const std::vector<int>& items, std::function<void()> finished) override {
    deletions.push_back(items);
    pending.push_back(std::move(finished));
  }
  void insertItems(const std::vector<int>& items, std::function<void()> finished) override {
    insertions.push_back(items);
    pending.push_back(std::move(finished));
  }
  void finishBatches() {
    while (!pending.empty()) {
      auto finished = std::move(pending.front());
      pending.erase(pending.begin());
      finished();
    }
  }

  int reloads = 0;
  std::vector<std::vector<int>> deletions;
  std::vector<std::vector<int>> insertions;
  std::vector<std::function<void()>> pending;
};

// A pager that, as the real one does, reads the list when it is told of a
// change: were the list's lock still held, the read would never return.
class RecordingPager : public QObject, public PagerScreen {
 public:
  std::optional<QString> currentVideo() const override { return video; }
  void moveCurrentPage(std::int64_t position) override {
    moves.push_back(position);
    found.push_back(videoAt(position));
  }
  void slideToPage(std::int64_t position, bool forward, std::function<void()> finished) override {
    slides.push_back({position, forward});
    found.push_back(videoAt(position));
    finished();
  }
  void closeForEmptyLibrary() override { closed = true; }

  const HVVideoAccessManager* list = nullptr;
  std::optional<QString> video;
  std::vector<std::int64_t> moves;
  // The video the list held at each position the pager was told of.
  std::vector<QString> found;
  std::vector<std::pair<std::int64_t, bool>> slides;
  bool closed = false;

 private:
  QString videoAt(std::int64_t position) const {
    const std::optional<UrlAssetVideo> entry = list ? list->totalAt(position) : std::nullopt;
    return entry ? entry->asset.localIdentifier : QString();
  }
};

class RecordingCamera : public QObject, public MainScreen {
 public:
  void refreshThumbnail() override { ++refreshes; }
  int refreshes = 0;
};

class VideoListTest : public ::testing::Test {
 protected:
  // A library of `count` videos, fetched; answers come in the given order
  // (fetch order when empty).
  void fetch(int count, std::vector<int> answerOrder = {}) {
    library = std::make_unique<ScriptedLibrary>(count);
    manager = std::make_unique<HVVideoAccessManager>(*library);
    manager->fetchVideos([this] { ++firstVideoCalls; }, [this] { ++allVideosCalls; });
    ASSERT_TRUE(runEventsUntil([&] {
      return static_cast<int>(library->pendingRequests().size()) == count && (count > 0 || manager->allVideosFetched());
    }));
    if (answerOrder.empty()) {
      answerOrder.resize(static_cast<std::size_t>(count));
      std::iota(answerOrder.begin(), answerOrder.end(), 0);
    }
    for (int n : answerOrder) library->answer(QStringLiteral("v%1").arg(n));
    ASSERT_TRUE(manager->allVideosFetched());
    library->answerAtOnce();
  }

  // The shown part always leads the whole list.
  void expectShownLeadsTotal() const {
    const auto total = idsOf(manager->totalUrlsArray());
    const auto shown = idsOf(manager->urlsShown());
    ASSERT_LE(shown.size(), total.size());
    EXPECT_TRUE(std::equal(shown.begin(), shown.end(), total.begin()));
  }

  // The manager registers with the library, so it goes last.
  std::unique_ptr<HVVideoAccessManager> manager;
  std::unique_ptr<ScriptedLibrary> library;
  std::atomic<int> firstVideoCalls = 0;
  std::atomic<int> allVideosCalls = 0;
  RecordingGrid grid;
  RecordingPager pager;
  RecordingCamera camera;
};

TEST_F(VideoListTest, TheFirstPageAndTheCallbacksFollowTheLibrarySize) {
  struct Case {
    int count;
    int shown;
    int firstVideoCalls;
    int allVideosCalls;
  };
  // Every library reports that all its videos are in, also an empty one and
  // one of exactly one page or one page and one video.
  const Case cases[] = {{0, 0, 0, 1}, {1, 1, 1, 1}, {30, 30, 1, 1}, {50, 50, 1, 1}, {51, 51, 1, 1}, {200, 51, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    firstVideoCalls = 0;
    allVideosCalls = 0;
    manager.reset();
    fetch(c.count);
    EXPECT_EQ(manager->totalCount(), c.count);
    EXPECT_EQ(manager->shownCount(), c.shown);
    EXPECT_EQ(firstVideoCalls, c.firstVideoCalls);
    EXPECT_EQ(allVideosCalls, c.allVideosCalls);
    expectShownLeadsTotal();
  }
}

TEST_F(VideoListTest, AnswersInAnyOrderKeepTheLibrarysOrder) {
  std::vector<int> order(120);
  std::iota(order.begin(), order.end(), 0);
  std::shuffle(order.begin(), order.end(), std::mt19937(7));
  fetch(120, order);
  EXPECT_EQ(idsOf(manager->totalUrlsArray()), videos(0, 120));
  EXPECT_EQ(idsOf(manager->urlsShown()), videos(0, 51));
  EXPECT_EQ(manager->totalAt(7)->url, ScriptedLibrary::fileOf(7));
}

TEST_F(VideoListTest, AVideoWithoutAFileIsLeftOutAndTheRestKeepTheirOrder) {
  library = std::make_unique<ScriptedLibrary>(4);
  manager = std::make_unique<HVVideoAccessManager>(*library);
  manager->fetchVideos({}, {});
  ASSERT_TRUE(runEventsUntil([&] { return library->pendingRequests().size() == 4; }));
  library->answer("v3");
  library->answer("v1", false);
  library->answer("v2");
  EXPECT_TRUE(manager->totalUrlsArray().empty()) << "v0 has not answered yet";
  library->answer("v0");
  EXPECT_EQ(idsOf(manager->totalUrlsArray()), (std::vector<QString>{"v0", "v2", "v3"}));
  EXPECT_EQ(idsOf(manager->urlsShown()), (std::vector<QString>{"v0", "v2", "v3"}));
}

TEST_F(VideoListTest, PagesOfFiftyJoinFromTheTriggerUntilTheEnd) {
  fetch(200);
  manager->galleryVC.set(&grid);
  manager->loadNextPage(24);
  EXPECT_EQ(manager->shownCount(), 51) << "below the trigger nothing loads";

  manager->loadNextPage(25);
  EXPECT_EQ(manager->shownCount(), 101);
  EXPECT_TRUE(manager->reloadingData());
  manager->loadNextPage(26);  // refused while the batch runs
  EXPECT_EQ(manager->shownCount(), 101);
  ASSERT_EQ(grid.insertions.size(), 1u);
  EXPECT_EQ(grid.insertions[0].front(), 51);
  EXPECT_EQ(grid.insertions[0].back(), 100);
  grid.finishBatches();
  EXPECT_FALSE(manager->reloadingData());
  EXPECT_EQ(manager->indexToStartLoadingNewAssets(), 75);
  EXPECT_EQ(manager->currentNofAssets(), 101);

  manager->loadNextPage(75);
  grid.finishBatches();
  EXPECT_EQ(manager->shownCount(), 151);
  manager->loadNextPage(125);
  grid.finishBatches();
  EXPECT_EQ(manager->shownCount(), 200) << "a short page holds the rest";
  EXPECT_GT(manager->indexToStartLoadingNewAssets(), HVVideoAccessManager::kEndOfListMark);
  manager->loadNextPage(1'000'000);
  EXPECT_EQ(grid.insertions.size(), 3u) << "a complete list loads nothing more";
  expectShownLeadsTotal();
}

TEST_F(VideoListTest, AShortPageWhileFilesAreStillResolvedIsNotTheEnd) {
  library = std::make_unique<ScriptedLibrary>(120);
  manager = std::make_unique<HVVideoAccessManager>(*library);
  manager->fetchVideos({}, {});
  ASSERT_TRUE(runEventsUntil([&] { return library->pendingRequests().size() == 120; }));
  for (int n = 0; n < 60; ++n) library->answer(QStringLiteral("v%1").arg(n));
  manager->loadNextPage(25);
  EXPECT_EQ(manager->shownCount(), 60);
  EXPECT_LT(manager->indexToStartLoadingNewAssets(), HVVideoAccessManager::kEndOfListMark);
  library->answerAll();
  manager->loadNextPage(manager->indexToStartLoadingNewAssets());
  EXPECT_EQ(manager->shownCount(), 110);
  expectShownLeadsTotal();
}

TEST_F(VideoListTest, RemovalsInTheGalleryLeaveInOneBatchThenVideosFromBeyondMoveIn) {
  fetch(120);
  manager->galleryVC.set(&grid);
  manager->setCurrentVCDisplayed(VCDisplayed::gallery);
  library->remove({3, 10, 40});
  ASSERT_TRUE(runEventsUntil([&] { return !grid.deletions.empty(); }));
  EXPECT_EQ(grid.deletions[0], (std::vector<int>{40, 10, 3}));
  EXPECT_EQ(manager->shownCount(), 48);
  grid.finishBatches();
  ASSERT_EQ(grid.insertions.size(), 1u);
  EXPECT_EQ(grid.insertions[0], (std::vector<int>{48, 49, 50}));
  EXPECT_EQ(manager->shownCount(), 51);
  EXPECT_EQ(manager->totalCount(), 117);
  expectShownLeadsTotal();
}

TEST_F(VideoListTest, RemovalsBeyondTheShownPartChangeOnlyTheWholeList) {
  fetch(120);
  manager->galleryVC.set(&grid);
  manager->setCurrentVCDisplayed(VCDisplayed::gallery);
  library->remove({100, 119});
  ASSERT_TRUE(runEventsUntil([&] { return manager->totalCount() == 118; }));
  EXPECT_TRUE(grid.deletions.empty());
  EXPECT_EQ(manager->shownCount(), 51);
  EXPECT_EQ(manager->totalAt(100)->asset.localIdentifier, "v101");
  expectShownLeadsTotal();
}

TEST_F(VideoListTest, ANewVideoComesFirstAndTheScreenInFrontIsTold) {
  fetch(120);
  manager->mainViewController.set(&camera);
  library->insert({500});
  ASSERT_TRUE(runEventsUntil([&] { return camera.refreshes == 1; }));
  EXPECT_EQ(manager->totalAt(0)->asset.localIdentifier, "v500");
  EXPECT_EQ(manager->shownAt(0)->asset.localIdentifier, "v500");
  EXPECT_EQ(manager->totalCount(), 121);
  // The first page is full and later pages remain: it keeps its length.
  EXPECT_EQ(manager->shownCount(), 51);
  expectShownLeadsTotal();

  manager->galleryVC.set(&grid);
  manager->setCurrentVCDisplayed(VCDisplayed::gallery);
  library->insert({501, 502});
  ASSERT_TRUE(runEventsUntil([&] { return grid.reloads == 1; }));
  EXPECT_EQ(idsOf(manager->totalUrlsArray()).at(1), "v502") << "every inserted video joins, in the library's order";
  EXPECT_EQ(manager->totalCount(), 123);
  expectShownLeadsTotal();
}

TEST_F(VideoListTest, TheFirstVideoOfAnEmptyLibraryIsShown) {
  fetch(0);
  manager->mainViewController.set(&camera);
  library->insert({0});
  ASSERT_TRUE(runEventsUntil([&] { return camera.refreshes == 1; }));
  EXPECT_EQ(idsOf(manager->urlsShown()), videos(0, 1));
}

TEST_F(VideoListTest, AVideoRemovedWhileTheListIsFetchedNeverJoinsIt) {
  library = std::make_unique<ScriptedLibrary>(10);
  manager = std::make_unique<HVVideoAccessManager>(*library);
  manager->fetchVideos({}, {});
  ASSERT_TRUE(runEventsUntil([&] { return library->pendingRequests().size() == 10; }));
  library->answer("v0");
  library->remove({5});
  runEventsUntil([] { return false; }, std::chrono::milliseconds(50));
  library->answerAll();
  EXPECT_EQ(manager->totalCount(), 9);
  EXPECT_FALSE(manager->totalAt(5)->asset.localIdentifier == "v5");
  expectShownLeadsTotal();
}

TEST_F(VideoListTest, ThePagerStaysOnAValidPageWhateverIsDeleted) {
  struct Case {
    const char* name;
    int count;
    int shown;  // the video on screen
    std::vector<int> removed;
    std::optional<std::pair<std::int64_t, bool>> slide;
    bool closed;
  };
  const Case cases[] = {
      {"the shown video, not the last: the next older moves in", 5, 2, {2}, std::pair<std::int64_t, bool>{2, true}, false},
      {"the last video: back to the new last", 5, 4, {4}, std::pair<std::int64_t, bool>{3, false}, false},
      {"it and newer ones at once", 5, 3, {0, 1, 3}, std::pair<std::int64_t, bool>{1, true}, false},
      {"the only video: no page is left", 1, 0, {0}, std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pager.slides.clear();
    pager.closed = false;
    manager.reset();
    fetch(c.count);
    manager->pagerVC.set(&pager);
    manager->setCurrentVCDisplayed(VCDisplayed::pager);
    pager.video = QStringLiteral("v%1").arg(c.shown);
    library->remove(c.removed);
    ASSERT_TRUE(runEventsUntil([&] { return !pager.slides.empty() || pager.closed; }));
    if (c.slide) {
      ASSERT_EQ(pager.slides.size(), 1u);
      EXPECT_EQ(pager.slides[0], *c.slide);
      EXPECT_LT(pager.slides[0].first, manager->totalCount());
    }
    EXPECT_EQ(pager.closed, c.closed);
  }
}

TEST_F(VideoListTest, ThePagersVideoKeepsItsPlaceWhenOthersComeAndGo) {
  fetch(10);
  manager->pagerVC.set(&pager);
  manager->setCurrentVCDisplayed(VCDisplayed::pager);
  pager.list = manager.get();
  pager.video = "v4";
  library->insert({100});
  ASSERT_TRUE(runEventsUntil([&] { return pager.moves.size() == 1; }));
  EXPECT_EQ(pager.moves.back(), 5);
  library->remove({0, 1});
  ASSERT_TRUE(runEventsUntil([&] { return pager.moves.size() == 2; }));
  EXPECT_EQ(pager.moves.back(), 3);
  EXPECT_TRUE(pager.slides.empty());
  // Each time the pager read the list it found its own video there.
  EXPECT_EQ(pager.found, (std::vector<QString>{"v4", "v4"}));
}

TEST_F(VideoListTest, DeletionAsksTheLibraryForTheVideosAtThePositions) {
  fetch(120);
  bool galleryDone = false;
  manager->deleteVideos({}, DeletionCaller::gallery, [&](bool) { galleryDone = true; });
  EXPECT_TRUE(galleryDone) << "with nothing picked the gallery's completion runs at once";
  bool pageDone = false;
  manager->deleteVideos({}, DeletionCaller::playerPage, [&](bool) { pageDone = true; });
  EXPECT_FALSE(pageDone);

  // A player page beyond the shown part reads the whole list.
  std::optional<bool> success;
  manager->deleteVideos({2, 80}, DeletionCaller::playerPage, [&](bool ok) { success = ok; });
  ASSERT_TRUE(runEventsUntil([&] { return success.has_value(); }));
  EXPECT_TRUE(*success);
  const auto deleted = library->deleted();
  ASSERT_EQ(deleted.size(), 2u);
  EXPECT_EQ(deleted[0].localIdentifier, "v2");
  EXPECT_EQ(deleted[1].localIdentifier, "v80");
  EXPECT_EQ(manager->totalCount(), 120) << "the list changes only with the library's notice";
}

TEST_F(VideoListTest, AFavouriteTakesTheLibrarysNewState) {
  fetch(3);
  std::optional<photos::Asset> asset;
  manager->toggleFavourite(1, [&](std::optional<photos::Asset> now) { asset = now; });
  ASSERT_TRUE(runEventsUntil([&] { return asset.has_value(); }));
  EXPECT_TRUE(asset->isFavorite);
  EXPECT_TRUE(manager->totalAt(1)->asset.isFavorite);
  EXPECT_TRUE(manager->shownAt(1)->asset.isFavorite);
}

}  // namespace
}  // namespace tempello::gallery
