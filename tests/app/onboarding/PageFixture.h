#pragma once

#include "app/onboarding/PermissionCell2.h"
#include "app/onboarding/PermissionViewController2.h"
#include "platform/permissions/Permissions.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <vector>

namespace tempello::onboarding::testing {

using permissions::AuthorizationStatus;
using permissions::Permission;

// A permission page over a video library and answers of its own, with the
// user's side played by the test: the answers the consent dialogs get, and
// what the settings alert and the permissions dialog do.
class PageTest : public ::testing::Test {
 protected:
  PageTest();

  std::filesystem::path root() const { return dir.path().toStdString(); }
  std::filesystem::path documents() const { return root() / "Documents"; }
  photos::LibraryLocations locations() const;
  permissions::PermissionFiles files() const;

  // Sets the kept answer as another process would.
  void set(Permission permission, AuthorizationStatus status);
  // A shown page, 393 x 852 points, with the test's user behind its seams.
  PermissionViewController2& openPage();
  PermissionCell2& gallery() const { return *page->cell(PermissionViewController2::kGalleryRow); }
  PermissionCell2& camera() const { return *page->cell(PermissionViewController2::kCameraRow); }
  void tap(QWidget& widget) const;
  // Lets posted work run: answers, alerts.
  static void settle();
  // Runs the event loop until the settings alert has been shown `count` times.
  bool waitForAlerts(int count) const;

  QTemporaryDir dir;
  std::unique_ptr<photos::PhotoLibrary> library;
  std::unique_ptr<permissions::Permissions> permissions;
  std::unique_ptr<UserDefaults> defaults;

  // The user's side.
  std::map<Permission, bool> answers{{Permission::library, true}, {Permission::camera, true}};
  std::vector<Permission> asked;
  int alerts = 0;
  AlertChoice alertChoice = AlertChoice::cancel;
  int dialogsOpened = 0;
  std::function<void()> inDialog = [] {};

  std::unique_ptr<PermissionViewController2> page;
};

}  // namespace tempello::onboarding::testing
