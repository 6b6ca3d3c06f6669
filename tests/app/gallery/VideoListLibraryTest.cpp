// The video list over a real library, changed by another library object over
// the same index, as another Tempello process (a capture rig's command line)
// changes it.
#include "app/gallery/HVVideoAccessManager.h"
#include "tests/platform/photos/LibraryTesting.h"
#include "tests/platform/photos/TestMovies.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

namespace tempello::gallery {
namespace {

using namespace photos::testing;
using tempello::testing::runEventsUntil;

class VideoListLibraryTest : public LibraryTest {
 protected:
  void SetUp() override {
    library = openLibrary();
    other = openLibrary();
    for (int i = 0; i < 3; ++i) stored.push_back(*storeAndWait(*other, movieInInbox("m" + std::to_string(i) + ".MOV"), true));
    manager = std::make_unique<HVVideoAccessManager>(*library);
    manager->fetchVideos({}, {});
    ASSERT_TRUE(runEventsUntil([&] { return manager->allVideosFetched() && manager->totalCount() == 3; }));
  }

  std::vector<QString> listed() const {
    std::vector<QString> ids;
    for (const auto& video : manager->totalUrlsArray()) ids.push_back(video.asset.localIdentifier);
    return ids;
  }

  // The library keeps a plain pointer to the list: it goes first.
  std::unique_ptr<HVVideoAccessManager> manager;
  std::unique_ptr<photos::PhotoLibrary> library;
  std::unique_ptr<photos::PhotoLibrary> other;
  std::vector<photos::Asset> stored;
};

TEST_F(VideoListLibraryTest, FollowsVideosStoredDeletedAndMarkedElsewhere) {
  EXPECT_EQ(listed(), identifiersOf(library->fetchVideos()));
  EXPECT_TRUE(std::filesystem::exists(manager->totalAt(0)->url));

  const auto added = storeAndWait(*other, movieInInbox("new.MOV"), true);
  ASSERT_TRUE(added);
  ASSERT_TRUE(runEventsUntil([&] { return manager->totalCount() == 4; }));
  EXPECT_EQ(listed(), identifiersOf(library->fetchVideos()));
  EXPECT_EQ(manager->shownCount(), 4) << "a list shown whole shows the new video too";

  ASSERT_TRUE(deleteAndWait(*other, {stored[1]}).success);
  ASSERT_TRUE(runEventsUntil([&] { return manager->totalCount() == 3; }));
  EXPECT_EQ(listed(), identifiersOf(library->fetchVideos()));
  EXPECT_EQ(manager->shownCount(), 3);

  ASSERT_TRUE(toggleFavoriteAndWait(*other, stored[0]).success);
  ASSERT_TRUE(runEventsUntil([&] {
    for (const auto& video : manager->urlsShown()) {
      if (video.asset == stored[0]) return video.asset.isFavorite;
    }
    return false;
  }));
}

}  // namespace
}  // namespace tempello::gallery
