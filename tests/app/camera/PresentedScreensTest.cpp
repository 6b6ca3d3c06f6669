// The screens the camera presents over itself and the way back: the
// thumbnail presents the grid with the newest video in the player over it (the
// player steps back to the grid, and the camera buttons return to the camera);
// the settings button presents the settings.
#include "app/camera/ViewController.h"
#include "app/controls/HVBottomBar.h"
#include "app/gallery/GalleryNavigation.h"
#include "app/gallery/GalleryViewController.h"
#include "app/gallery/HVVideoAccessManager.h"
#include "app/gallery/PageViewController.h"
#include "app/model/AppDelegate.h"
#include "app/onboarding/LoginViewController2.h"
#include "app/settings/SettingsNavigation.h"
#include "tests/app/camera/CameraScreenFixture.h"
#include "tests/platform/photos/LibraryTesting.h"
#include "tests/platform/photos/TestMovies.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TestServers.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace tempello {
namespace {

using gallery::VCDisplayed;
using tempello::testing::runEventsUntil;

class PresentedScreensTest : public tempello::testing::CameraScreenFixture {
 protected:
  void storeVideos(int count) {
    photos::testing::requestAuthorizationAndWait(*library);
    for (int i = 0; i < count; ++i) {
      const auto file = std::filesystem::path(folder.path().toStdString()) / ("in" + std::to_string(i) + ".MOV");
      photos::testing::copyTestMovie(photos::testing::TestMovie::stripes, file);
      ASSERT_TRUE(photos::testing::storeAndWait(*library, file, true));
    }
    ASSERT_TRUE(runEventsUntil([&] { return videos->totalCount() == count; }));
  }

  gallery::GalleryNavigation* presented() {
    gallery::GalleryNavigation* navigation = screen->galleryNavigation();
    if (navigation) navigation->finishAnimations();
    return navigation;
  }
};

TEST_F(PresentedScreensTest, AnEmptyLibraryPresentsNothing) {
  ASSERT_TRUE(runEventsUntil([&] { return videos->allVideosFetched(); }));
  screen->didTapThumbnail();
  EXPECT_EQ(screen->galleryNavigation(), nullptr);
  EXPECT_EQ(videos->currentVCDisplayed(), VCDisplayed::main);
}

TEST_F(PresentedScreensTest, TheThumbnailOpensTheNewestVideoOverTheGridAndTheCameraButtonsComeBack) {
  storeVideos(2);
  screen->didTapThumbnail();
  gallery::GalleryNavigation* navigation = presented();
  ASSERT_NE(navigation, nullptr);
  EXPECT_EQ(navigation->geometry(), screen->rect()) << "full screen over the camera";
  ASSERT_NE(navigation->pager(), nullptr);
  EXPECT_EQ(navigation->currentWidget(), navigation->pager());
  EXPECT_EQ(navigation->pager()->indexPassed(), 0) << "the newest video";
  EXPECT_EQ(videos->currentVCDisplayed(), VCDisplayed::pager);
  EXPECT_EQ(AppDelegate::shared().restrictOrientation(), InterfaceOrientationMask::portraitAndLandscape)
      << "the gallery and the player may turn";
  screen->didTapThumbnail();
  EXPECT_EQ(screen->galleryNavigation(), navigation) << "a second tap presents nothing more";

  // Back from the player: the grid, whose tap opens the player again.
  navigation->pager()->popGallery();
  navigation->finishAnimations();
  ASSERT_TRUE(runEventsUntil([&] { return navigation->pager() == nullptr; }));
  EXPECT_EQ(navigation->currentWidget(), navigation->gallery());
  EXPECT_EQ(videos->currentVCDisplayed(), VCDisplayed::gallery);
  emit navigation->gallery()->videoTapped(1);
  navigation->finishAnimations();
  ASSERT_NE(navigation->pager(), nullptr);
  EXPECT_EQ(navigation->pager()->indexPassed(), 1);

  // The player's camera button dismisses the whole stack.
  QSignalSpy dismissed(navigation, &gallery::GalleryNavigation::dismissed);
  navigation->pager()->popCamera();
  navigation->finishAnimations();
  ASSERT_TRUE(runEventsUntil([&] { return screen->galleryNavigation() == nullptr; }));
  EXPECT_EQ(dismissed.count(), 1);
  EXPECT_EQ(videos->currentVCDisplayed(), VCDisplayed::main);
  EXPECT_EQ(AppDelegate::shared().restrictOrientation(), InterfaceOrientationMask::portrait) << "the camera never turns";

  // And the grid's camera button too.
  screen->didTapThumbnail();
  navigation = presented();
  ASSERT_NE(navigation, nullptr);
  navigation->popPager(false);
  emit navigation->gallery()->cameraRequested();
  navigation->finishAnimations();
  ASSERT_TRUE(runEventsUntil([&] { return screen->galleryNavigation() == nullptr; }));
}

TEST_F(PresentedScreensTest, DeletingTheLastVideoFromThePlayerReturnsToTheCameraWithAnEmptyThumbnail) {
  storeVideos(1);
  screen->didTapThumbnail();
  gallery::GalleryNavigation* navigation = presented();
  ASSERT_NE(navigation, nullptr);
  ASSERT_TRUE(photos::testing::deleteAndWait(*library, library->fetchVideos().objects()).success);
  ASSERT_TRUE(runEventsUntil([&] {
    if (auto* open = screen->galleryNavigation()) open->finishAnimations();
    return screen->galleryNavigation() == nullptr;
  }));
  HVThumbNail& thumbnail = *screen->bottomBar()->thumbnail();
  ASSERT_TRUE(runEventsUntil([&] { return !thumbnail.isLoading() && thumbnail.image().isNull(); }));
}

TEST_F(PresentedScreensTest, TheSettingsMayTurnAndClosingThemReturnsToThePortraitCamera) {
  screen->didTapSettings();
  settings::SettingsNavigation* navigation = screen->settingsNavigation();
  ASSERT_NE(navigation, nullptr);
  navigation->finishAnimations();
  EXPECT_EQ(navigation->geometry(), screen->rect());
  EXPECT_EQ(AppDelegate::shared().restrictOrientation(), InterfaceOrientationMask::portraitAndLandscape);
  screen->didTapThumbnail();
  EXPECT_EQ(screen->presented(), navigation) << "one screen over the camera at a time";

  navigation->pushVideoOptions(false);
  navigation->dismiss();
  navigation->finishAnimations();
  ASSERT_TRUE(runEventsUntil([&] { return screen->presented() == nullptr; }));
  EXPECT_EQ(AppDelegate::shared().restrictOrientation(), InterfaceOrientationMask::portrait);
}

TEST_F(PresentedScreensTest, ASignInFromTheSettingsReturnsToThePortraitCamera) {
  tempello::testing::TestServers servers;
  ASSERT_TRUE(servers.ok()) << servers.error();
  // The camera screen again, over a configured account whose browser signs in as "ada".
  screen.reset();
  account = std::make_unique<account::AccountClient>(
      account::AccountSettings{servers.issuer(), servers.clientId(), servers.database(), servers.databaseUser(),
                               servers.databasePassword()},
      [](const QUrl& address) {
        QTimer::singleShot(0, [address] {
          std::string why;
          EXPECT_TRUE(tempello::testing::signInWithBrowser(address, "ada", false, &why)) << why;
        });
        return true;
      });
  screen = std::make_unique<ViewController>(services());
  screen->resize(393, 852);
  screen->show();

  screen->didTapSettings();
  settings::SettingsNavigation* navigation = screen->settingsNavigation();
  ASSERT_NE(navigation, nullptr);
  navigation->pushLoginPage(false);
  navigation->finishAnimations();
  ASSERT_NE(navigation->loginPage(), nullptr);
  QTest::mouseClick(navigation->loginPage()->signInButton(), Qt::LeftButton);
  ASSERT_TRUE(runEventsUntil([&] { return screen->presented() == nullptr; }));
  EXPECT_EQ(AppDelegate::shared().restrictOrientation(), InterfaceOrientationMask::portrait);
  ASSERT_EQ(servers.documents("users").size(), 1u);
  EXPECT_EQ(servers.documents("users")[0].value("userId").toString(), "ada");
}

}  // namespace
}  // namespace tempello
