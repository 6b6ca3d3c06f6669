// A capture interrupted before the video library was granted is recovered
// once it is granted from the permission page, never dropped.
#include "app/recording/TimeLapseManager.h"
#include "tests/app/onboarding/PageFixture.h"
#include "tests/support/EventLoop.h"

#include <cstring>
#include <future>
#include <thread>

namespace tempello::onboarding::testing {
namespace {

namespace fs = std::filesystem;
using tempello::testing::runEventsUntil;

class InterruptedCapture : public PageTest {
 protected:
  static constexpr int kWidth = 64;
  static constexpr int kHeight = 96;

  // Records `frames` frames while the library is not decided: the library
  // takes nothing, so the movie stays in the documents folder with its marker,
  // as after a capture cut short before access was granted.
  fs::path leaveAMovieBehind(int frames) {
    TimeLapseManager manager(*library, *defaults, documents());
    manager.setUp(kWidth, kHeight);
    for (std::int64_t index = 0; index < frames; ++index) {
      auto buffer = imaging::PixelBuffer::create(kWidth, kHeight);
      std::memset(buffer->data(), static_cast<int>(index * 40), buffer->bytesPerRow() * kHeight);
      auto result = MovieSink::AppendResult::dropped;
      for (int attempt = 0; attempt < 3000 && result == MovieSink::AppendResult::dropped; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        result = manager.append(index, imaging::Image::fromPixelBuffer(buffer), imaging::RenderContext());
        manager.finishHandOver();
      }
      EXPECT_EQ(result, MovieSink::AppendResult::appended) << index;
    }
    std::promise<RecordingOutcome> outcome;
    manager.finishAndStore(frames, [&outcome](RecordingOutcome o) { outcome.set_value(o); });
    const RecordingOutcome refused = outcome.get_future().get();
    EXPECT_EQ(refused.kind, RecordingOutcome::Kind::notStored) << refused.message;
    return refused.file;
  }
};

TEST_F(InterruptedCapture, IsStoredOnceTheGalleryIsGrantedOnThePage) {
  const fs::path left = leaveAMovieBehind(3);
  ASSERT_TRUE(fs::exists(left));
  ASSERT_EQ(library->fetchVideos().count(), 0);

  openPage();
  tap(gallery());
  // Moved into the library (backupOn is off): listed there, gone from the documents folder.
  ASSERT_TRUE(runEventsUntil([&] { return library->fetchVideos().count() == 1 && !fs::exists(left); }));
  EXPECT_NEAR(library->fetchVideos().objectAtIndex(0).duration, 3.0 / 30, 0.02);
}

// Granted through the permissions dialog behind the settings alert instead:
// recovered all the same.
TEST_F(InterruptedCapture, IsStoredOnceTheGalleryIsGrantedInThePermissionsDialog) {
  const fs::path left = leaveAMovieBehind(2);
  set(Permission::library, AuthorizationStatus::denied);
  openPage();
  alertChoice = AlertChoice::settings;
  inDialog = [this] { set(Permission::library, AuthorizationStatus::authorized); };
  tap(gallery());
  ASSERT_TRUE(waitForAlerts(1));
  ASSERT_TRUE(runEventsUntil([&] { return library->fetchVideos().count() == 1 && !fs::exists(left); }));
}

}  // namespace
}  // namespace tempello::onboarding::testing
