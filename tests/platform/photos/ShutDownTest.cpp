// Shutting the library down before the program ends: its work is finished,
// then nothing of it runs any more.
#include "platform/photos/LocalPhotoLibrary.h"

#include "tests/platform/photos/LibraryTesting.h"

#include <gtest/gtest.h>

namespace tempello::photos {
namespace {

namespace fs = std::filesystem;
using namespace testing;

class CountingObserver final : public ChangeObserver {
 public:
  void photoLibraryDidChange(const Change& change) override {
    std::lock_guard lock(mutex_);
    if (auto details = change.changeDetailsFor(FetchResult())) lastCount_ = details->fetchResultAfterChanges.count();
    ++notices_;
  }
  std::pair<int, int> noticesAndLastCount() {
    std::lock_guard lock(mutex_);
    return {notices_, lastCount_};
  }

 private:
  std::mutex mutex_;
  int notices_ = 0;
  int lastCount_ = -1;
};

using PhotosShutDown = LibraryTest;

TEST_F(PhotosShutDown, FinishesQueuedWorkThenRefusesMore) {
  CountingObserver observer;
  LocalPhotoLibrary library(locations(), {}, std::chrono::seconds(30));
  library.setAuthorizationPrompt([] { return true; });
  ASSERT_EQ(requestAuthorizationAndWait(library), AuthorizationStatus::authorized);
  library.registerChangeObserver(&observer);
  library.storeVideo(movieInInbox(), true, {});  // not waited for: the shut-down does

  library.shutDown();
  EXPECT_EQ(observer.noticesAndLastCount(), std::make_pair(1, 1));
  EXPECT_FALSE(fs::exists(locations().index.string() + "-wal"));  // closed: the file holds every row
  EXPECT_FALSE(library.fetchVideos().ok());
  QString error;
  EXPECT_FALSE(storeAndWait(library, movieInInbox("later.MOV"), true, &error));
  EXPECT_FALSE(error.isEmpty());
  library.shutDown();  // once is enough; again does nothing
  EXPECT_EQ(observer.noticesAndLastCount().first, 1);

  auto reopened = openLibrary();
  EXPECT_EQ(reopened->fetchVideos().count(), 1);
}

}  // namespace
}  // namespace tempello::photos
