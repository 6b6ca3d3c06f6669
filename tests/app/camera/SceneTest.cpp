// The window and its first screen: the camera screen at once, or the
// permission page whose Continue presents the camera over it; and closing the
// window during a capture, by hand or by SIGTERM or SIGINT, which stores the
// movie first.
#include "app/camera/HVMetalView.h"
#include "app/camera/ViewController.h"
#include "app/shell/SceneDelegate.h"
#include "tests/app/camera/CameraScreenFixture.h"
#include "tests/support/EventLoop.h"

#include <QPushButton>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>

namespace tempello {
namespace {

using tempello::testing::runEventsUntil;

class SceneTest : public tempello::testing::CameraScreenFixture {
 protected:
  // The window over this fixture's camera; the permission page stands in as a
  // button whose click is Continue.
  std::unique_ptr<SceneDelegate> openScene(bool cameraFirst) {
    screen.reset();  // the scene makes its own camera screen
    auto scene = std::make_unique<SceneDelegate>(
        cameraFirst, [this](QWidget* parent) { return new ViewController(services(), parent); },
        [this](QWidget* parent, std::function<void()> continueToCamera) {
          page = new QPushButton("Continue", parent);
          QObject::connect(page, &QPushButton::clicked, page, std::move(continueToCamera));
          return page;
        });
    scene->resize(393, 852);
    scene->show();
    return scene;
  }

  // Starts a capture of 100 frames on the window's camera screen; returns once
  // two are taken.
  void startRecording(SceneDelegate& scene) {
    ASSERT_EQ(page, nullptr);
    ViewController* camera = scene.camera();
    ASSERT_NE(camera, nullptr);
    camera->session().waitUntilConfigured();
    camera->setCapturePlan(CapturePlan{.nframes = 100});
    ASSERT_TRUE(runEventsUntil([&] { return camera->preview()->picturesShown() > 0; }));
    camera->didTapShutterTest();
    ASSERT_TRUE(runEventsUntil([&] { return camera->recorder().timeLapseCount() >= 2; }));
  }

  QPushButton* page = nullptr;
};

TEST_F(SceneTest, WithoutBothPermissionsThePageComesFirstAndContinuePresentsTheCamera) {
  auto scene = openScene(false);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(scene->camera(), nullptr);
  EXPECT_EQ(page->geometry(), scene->rect());
  page->click();
  ASSERT_NE(scene->camera(), nullptr);
  EXPECT_TRUE(runEventsUntil([&] { return scene->camera()->QWidget::geometry() == scene->rect(); }))
      << "the camera covers the page";
  EXPECT_TRUE(page->isVisible()) << "the page stays beneath";
}

TEST_F(SceneTest, ClosingTheWindowDuringACaptureStoresItsMovieThenCloses) {
  auto scene = openScene(true);
  ASSERT_NO_FATAL_FAILURE(startRecording(*scene));
  // The desktop shows the window's own title: it counts the frames.
  ASSERT_TRUE(runEventsUntil([&] { return scene->windowTitle().startsWith("Tempello — frame "); }))
      << scene->windowTitle().toStdString();

  EXPECT_FALSE(scene->close()) << "the window waits for the movie";
  EXPECT_TRUE(scene->isVisible());
  ASSERT_TRUE(runEventsUntil([&] { return !scene->isVisible(); }, std::chrono::seconds(60)));
  EXPECT_EQ(library->fetchVideos().count(), 1);
}

TEST_F(SceneTest, SigtermDuringACaptureStoresItsMovieThenClosesTheWindow) {
  auto scene = openScene(true);
  ASSERT_NO_FATAL_FAILURE(startRecording(*scene));
  scene->endOnInterruptSignals();
  ::raise(SIGTERM);
  ASSERT_TRUE(runEventsUntil([&] { return !scene->isVisible(); }, std::chrono::seconds(60)));
  EXPECT_EQ(library->fetchVideos().count(), 1);
}

TEST_F(SceneTest, AnInterruptWhileTheMovieIsFinishedSaysSoAndDoesNotCloseBeforeIt) {
  auto scene = openScene(true);
  ASSERT_NO_FATAL_FAILURE(startRecording(*scene));
  scene->interrupt();
  ASSERT_TRUE(scene->isVisible()) << "the window waits for the movie";
  ::testing::internal::CaptureStderr();
  scene->interrupt();
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), ::testing::HasSubstr("Still finishing the movie"));
  EXPECT_TRUE(scene->isVisible());
  ASSERT_TRUE(runEventsUntil([&] { return !scene->isVisible(); }, std::chrono::seconds(60)));
  EXPECT_EQ(library->fetchVideos().count(), 1);
}

}  // namespace
}  // namespace tempello
