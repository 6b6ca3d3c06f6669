// The permission page's consent flows, driven by taps as a user drives them.
#include "tests/app/onboarding/PageFixture.h"
#include "tests/support/EventLoop.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

namespace tempello::onboarding::testing {
namespace {

using tempello::testing::runEventsUntil;

class PermissionPage : public PageTest {
 protected:
  void expectContinue(bool enabled) const {
    EXPECT_EQ(page->continueButton()->isEnabled(), enabled);
    EXPECT_DOUBLE_EQ(page->continueOpacity(), enabled ? 1.0 : 0.5);
  }
};

TEST_F(PermissionPage, BothGrantedShowsBothTicksAndAnOpaqueContinueThatAsksForTheCamera) {
  set(Permission::library, AuthorizationStatus::authorized);
  set(Permission::camera, AuthorizationStatus::authorized);
  openPage();
  QSignalSpy continued(page.get(), &PermissionViewController2::continueRequested);
  EXPECT_TRUE(gallery().isTickShown());
  EXPECT_TRUE(camera().isTickShown());
  EXPECT_TRUE(camera().isActive());
  expectContinue(true);
  EXPECT_TRUE(page->limitedAccessLabel()->isHidden());

  tap(*page->continueButton());
  settle();
  EXPECT_EQ(continued.count(), 1);
  EXPECT_EQ(alerts, 0);
}

// Nothing decided yet: the camera row is grey and deaf until the gallery is
// granted, and then the same row turns white and takes taps.
TEST_F(PermissionPage, GrantingTheGalleryTurnsTheCameraRowWhiteAndTappableWithoutRebuilding) {
  openPage();
  PermissionCell2* const cameraRow = &camera();
  EXPECT_FALSE(gallery().isTickShown());
  EXPECT_FALSE(camera().isActive());
  EXPECT_EQ(camera().textColor(), QColor(128, 128, 128));
  expectContinue(false);

  tap(camera());
  settle();
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(alerts, 0);

  tap(gallery());
  ASSERT_TRUE(runEventsUntil([&] { return camera().isActive(); }));
  EXPECT_EQ(asked, std::vector<Permission>{Permission::library});
  EXPECT_EQ(&camera(), cameraRow);
  EXPECT_EQ(camera().textColor(), QColor(Qt::white));
  EXPECT_TRUE(gallery().isTickShown());
  EXPECT_FALSE(camera().isTickShown());
  EXPECT_EQ(permissions->status(Permission::library), AuthorizationStatus::authorized);
  expectContinue(false);

  QSignalSpy continued(page.get(), &PermissionViewController2::continueRequested);
  tap(camera());
  ASSERT_TRUE(runEventsUntil([&] { return camera().isTickShown(); }));
  EXPECT_EQ(asked, (std::vector<Permission>{Permission::library, Permission::camera}));
  expectContinue(true);
  tap(*page->continueButton());
  settle();
  EXPECT_EQ(continued.count(), 1);
  EXPECT_EQ(alerts, 0);
}

// A refused request raises the settings alert; "Cancel" closes it and leaves
// the answers and the page as they were.
TEST_F(PermissionPage, ARefusedRequestShowsTheAlertAndCancelLeavesEverythingAsItWas) {
  for (Permission refused : {Permission::library, Permission::camera}) {
    SCOPED_TRACE(refused == Permission::camera ? "camera" : "gallery");
    std::filesystem::remove(files().camera);
    std::filesystem::remove(files().library);
    if (refused == Permission::camera) set(Permission::library, AuthorizationStatus::authorized);
    asked.clear();
    alerts = 0;
    answers[refused] = false;
    openPage();

    tap(refused == Permission::camera ? camera() : gallery());
    ASSERT_TRUE(waitForAlerts(1));
    EXPECT_EQ(asked, std::vector<Permission>{refused});
    EXPECT_EQ(permissions->status(refused), AuthorizationStatus::denied);
    EXPECT_EQ(dialogsOpened, 0);
    EXPECT_EQ(gallery().isTickShown(), refused == Permission::camera);
    EXPECT_EQ(camera().isActive(), refused == Permission::camera);
    EXPECT_FALSE(camera().isTickShown());
    expectContinue(false);

    // Denied now: another tap goes straight to the alert, without asking.
    tap(refused == Permission::camera ? camera() : gallery());
    ASSERT_TRUE(waitForAlerts(2));
    EXPECT_EQ(asked.size(), 1u);
    answers[refused] = true;
  }
}

// "Settings" opens the application's own permissions dialog; the page then
// shows what was changed there.
TEST_F(PermissionPage, SettingsOpensThePermissionsDialogAndThePageFollowsItsChanges) {
  set(Permission::library, AuthorizationStatus::authorized);
  set(Permission::camera, AuthorizationStatus::denied);
  openPage();
  alertChoice = AlertChoice::settings;
  inDialog = [this] { set(Permission::camera, AuthorizationStatus::authorized); };

  tap(camera());
  ASSERT_TRUE(waitForAlerts(1));
  EXPECT_EQ(dialogsOpened, 1);
  EXPECT_TRUE(asked.empty());
  EXPECT_TRUE(camera().isTickShown());
  expectContinue(true);
}

// After the camera grant "Continue" is enabled whatever the library's
// read-write access is; limited access is not enough, so the alert comes
// instead of the camera, and the page says what is missing.
TEST_F(PermissionPage, ContinueWithALimitedLibraryShowsTheAlertInsteadOfTheCamera) {
  openPage();
  QSignalSpy continued(page.get(), &PermissionViewController2::continueRequested);
  tap(gallery());
  ASSERT_TRUE(runEventsUntil([&] { return camera().isActive(); }));
  set(Permission::library, AuthorizationStatus::limited);  // changed elsewhere meanwhile
  tap(camera());
  ASSERT_TRUE(runEventsUntil([&] { return camera().isTickShown(); }));
  expectContinue(true);

  tap(*page->continueButton());
  ASSERT_TRUE(waitForAlerts(1));
  EXPECT_EQ(continued.count(), 0);

  // Back on screen, the page reads the answers afresh.
  page->hide();
  page->show();
  expectContinue(false);
  EXPECT_FALSE(page->limitedAccessLabel()->isHidden());
}

TEST_F(PermissionPage, ALimitedLibraryTicksTheGalleryButLeavesTheCameraWaitingAndSaysWhy) {
  set(Permission::library, AuthorizationStatus::limited);
  set(Permission::camera, AuthorizationStatus::authorized);
  openPage();
  EXPECT_TRUE(gallery().isTickShown());
  EXPECT_FALSE(camera().isActive());
  EXPECT_TRUE(camera().isTickShown());
  expectContinue(false);
  EXPECT_FALSE(page->limitedAccessLabel()->isHidden());
  EXPECT_EQ(page->limitedAccessLabel()->text(),
            "Tempello needs full access to your videos folder; limited access is not enough. Tap Gallery to allow it.");

  // The gallery row leads on to the permissions dialog, where full access is allowed.
  alertChoice = AlertChoice::settings;
  inDialog = [this] { set(Permission::library, AuthorizationStatus::authorized); };
  tap(gallery());
  ASSERT_TRUE(waitForAlerts(1));
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(dialogsOpened, 1);
  EXPECT_TRUE(camera().isActive());
  EXPECT_TRUE(page->limitedAccessLabel()->isHidden());
  expectContinue(true);
}

// Return and Enter, wherever the focus is on the page, press "Continue" as a
// tap does: nothing while it is disabled.
TEST_F(PermissionPage, ReturnAndEnterPressContinueOnceItIsEnabled) {
  set(Permission::library, AuthorizationStatus::authorized);
  openPage();
  page->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
  QSignalSpy continued(page.get(), &PermissionViewController2::continueRequested);
  const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, key, modifiers);
  };

  press(Qt::Key_Return, Qt::NoModifier);
  settle();
  EXPECT_EQ(continued.count(), 0);
  EXPECT_EQ(alerts, 0);

  tap(camera());
  ASSERT_TRUE(runEventsUntil([&] { return camera().isTickShown(); }));
  expectContinue(true);
  press(Qt::Key_Return, Qt::NoModifier);
  EXPECT_EQ(continued.count(), 1);
  press(Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(continued.count(), 2);
  page->continueButton()->setFocus();  // as a click or Tab leaves it
  press(Qt::Key_Return, Qt::NoModifier);
  EXPECT_EQ(continued.count(), 3);
  EXPECT_EQ(alerts, 0);
}

TEST_F(PermissionPage, ACameraWhoseDeviceDoesNotOpenCountsAsDenied) {
  set(Permission::library, AuthorizationStatus::authorized);
  permissions->setCameraDeviceOpens([] { return false; });
  openPage();
  tap(camera());
  ASSERT_TRUE(waitForAlerts(1));
  EXPECT_TRUE(asked.empty());
  EXPECT_FALSE(camera().isTickShown());
}

}  // namespace
}  // namespace tempello::onboarding::testing
