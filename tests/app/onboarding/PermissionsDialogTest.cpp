// The application's own permission settings, which the settings alert opens.
#include "app/onboarding/PermissionsDialog.h"
#include "tests/app/onboarding/PageFixture.h"

#include <QTest>

namespace tempello::onboarding::testing {
namespace {

class PermissionsDialogTest : public PageTest {};

TEST_F(PermissionsDialogTest, AllowAndRevokeKeepTheAnswerAtOnceAndShowItInWords) {
  set(Permission::camera, AuthorizationStatus::denied);
  PermissionsDialog dialog(*permissions);
  // Only the camera was given an answer above, so the library still reads as never asked.
  EXPECT_EQ(dialog.statusLabel(Permission::library)->text(), "not determined");
  EXPECT_EQ(dialog.statusLabel(Permission::camera)->text(), "denied");

  QTest::mouseClick(dialog.allowButton(Permission::camera), Qt::LeftButton);
  EXPECT_EQ(dialog.statusLabel(Permission::camera)->text(), "authorised");
  // Kept, not just shown: a second object over the same files reads it.
  auto otherLibrary = photos::PhotoLibrary::open(locations());
  permissions::Permissions other(*otherLibrary, files());
  EXPECT_EQ(other.status(Permission::camera), AuthorizationStatus::authorized);

  QTest::mouseClick(dialog.allowButton(Permission::library), Qt::LeftButton);
  // other was built before this click, so it cannot be repeating an answer copied at construction.
  EXPECT_EQ(other.status(Permission::library), AuthorizationStatus::authorized);
  QTest::mouseClick(dialog.revokeButton(Permission::library), Qt::LeftButton);
  EXPECT_EQ(dialog.statusLabel(Permission::library)->text(), "denied");
  EXPECT_EQ(other.status(Permission::library), AuthorizationStatus::denied);
  // The two clicks on the library's buttons must not touch the camera's answer, which still stands
  // from the first click.
  EXPECT_EQ(dialog.statusLabel(Permission::camera)->text(), "authorised");
}

TEST_F(PermissionsDialogTest, AChangeThatCannotBeKeptIsSaid) {
  // A file cannot be written over a folder even with full rights, so the failure does not depend
  // on who runs the test.
  std::filesystem::create_directories(files().camera);  // a folder where the answer's file should be
  PermissionsDialog dialog(*permissions);
  QTest::mouseClick(dialog.allowButton(Permission::camera), Qt::LeftButton);
  // The label shows the status that still holds, not the one that was asked for, and adds that the
  // change was lost.
  EXPECT_EQ(dialog.statusLabel(Permission::camera)->text(), "not determined (the change could not be kept)");
}

}  // namespace
}  // namespace tempello::onboarding::testing
