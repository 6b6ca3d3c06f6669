#include "tests/app/onboarding/PageFixture.h"

#include "tests/support/EventLoop.h"

#include <QApplication>
#include <QTest>

namespace tempello::onboarding::testing {

PageTest::PageTest()
    : library(photos::PhotoLibrary::open(locations())),
      permissions(std::make_unique<permissions::Permissions>(*library, files())),
      defaults(std::make_unique<UserDefaults>(dir.filePath("preferences.ini"))) {
  std::filesystem::create_directories(documents());
}

photos::LibraryLocations PageTest::locations() const {
  return {root() / "Videos", root() / "index.sqlite", root() / "thumbnails", root() / "config" / "video-library-access"};
}

permissions::PermissionFiles PageTest::files() const {
  return {root() / "config" / "camera-access", locations().authorization};
}

void PageTest::set(Permission permission, AuthorizationStatus status) {
  ASSERT_TRUE(permissions->set(permission, status));
}

PermissionViewController2& PageTest::openPage() {
  page = std::make_unique<PermissionViewController2>(OnboardingServices{*permissions, *defaults, documents()});
  page->consentPrompt = [this](Permission permission) {
    asked.push_back(permission);
    return answers[permission];
  };
  page->settingsAlert = [this] {
    ++alerts;
    return alertChoice;
  };
  page->openPermissionsDialog = [this] {
    ++dialogsOpened;
    inDialog();
  };
  page->resize(393, 852);
  page->show();
  return *page;
}

void PageTest::tap(QWidget& widget) const { QTest::mouseClick(&widget, Qt::LeftButton); }

void PageTest::settle() {
  for (int round = 0; round < 3; ++round) QApplication::processEvents();
}

bool PageTest::waitForAlerts(int count) const {
  return tempello::testing::runEventsUntil([this, count] { return alerts >= count; }) && alerts == count;
}

}  // namespace tempello::onboarding::testing
