/*
 * Exercises the asking, keeping and changing of camera and library permissions against real files
 * in a temporary folder. A request goes through a Permissions object to the caller's prompt, and
 * the answer is saved to a file that other objects read. The tests therefore build second objects
 * over the same paths and compare what these report. The library permission shares its file with
 * the PhotoLibrary, so both have to be given the same location.
 */
#include "platform/permissions/Permissions.h"
#include "platform/permissions/StatusWords.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <thread>

namespace tempello::permissions {
namespace {

namespace fs = std::filesystem;
using photos::AuthorizationStatus;

// A video library and the camera's answer in a folder of their own.
class PermissionsTest : public ::testing::Test {
 protected:
  fs::path root() const { return dir.path().toStdString(); }
  photos::LibraryLocations locations() const {
    return {root() / "Videos", root() / "index.sqlite", root() / "thumbnails", root() / "config" / "video-library-access"};
  }
  PermissionFiles files() const { return {root() / "config" / "camera-access", locations().authorization}; }
  std::unique_ptr<Permissions> permissionsOver(photos::PhotoLibrary& over) const {
    return std::make_unique<Permissions>(over, files());
  }

  // Asks as the screen does and waits for the answer.
  static AuthorizationStatus requestAndWait(Permissions& permissions, Permission permission,
                                            const ConsentPrompt& prompt) {
    std::promise<AuthorizationStatus> answer;
    permissions.requestAccess(permission, prompt,
                              [&answer](AuthorizationStatus status) { answer.set_value(status); });
    // Taking the future after the request loses nothing, as the promise keeps an answer that was
    // given during the call.
    auto future = answer.get_future();
    if (future.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
      ADD_FAILURE() << "no answer";
      // No test here expects restricted from a request, so a timeout can't pass for a real answer.
      return AuthorizationStatus::restricted;
    }
    return future.get();
  }

  // Order matters: the paths come from dir, library is opened on them and permissions is built
  // over library; destruction runs in reverse.
  QTemporaryDir dir;
  std::unique_ptr<photos::PhotoLibrary> library = photos::PhotoLibrary::open(locations());
  std::unique_ptr<Permissions> permissions = permissionsOver(*library);
};

// Each permission: asked once while not determined, the answer kept for every
// later object (another process's is one), a denial never asked again.
TEST_F(PermissionsTest, TheUserIsAskedOnceAndTheAnswerIsKeptForEveryPermissionsObject) {
  for (Permission permission : {Permission::camera, Permission::library}) {
    for (bool allowed : {true, false}) {
      SCOPED_TRACE(std::string(permissionName(permission)) + (allowed ? " allowed" : " refused"));
      // Deleting the file returns the permission to not determined for the next round; the same
      // Permissions object has to notice, so it can't rely on a remembered answer.
      fs::remove(permission == Permission::camera ? files().camera : files().library);
      const AuthorizationStatus expected = allowed ? AuthorizationStatus::authorized : AuthorizationStatus::denied;
      EXPECT_EQ(permissions->status(permission), AuthorizationStatus::notDetermined);

      int asked = 0;
      const ConsentPrompt prompt = [&](Permission about) {
        EXPECT_EQ(about, permission);
        ++asked;
        return allowed;
      };
      EXPECT_EQ(requestAndWait(*permissions, permission, prompt), expected);
      // The second request must be served from the kept answer, leaving the count at one.
      EXPECT_EQ(requestAndWait(*permissions, permission, prompt), expected);
      EXPECT_EQ(asked, 1);

      auto otherLibrary = photos::PhotoLibrary::open(locations());
      EXPECT_EQ(permissionsOver(*otherLibrary)->status(permission), expected);
    }
  }
}

TEST_F(PermissionsTest, WithoutAPromptNothingIsDecided) {
  for (Permission permission : {Permission::camera, Permission::library}) {
    // A null prompt still gets a reply; the status check after it shows that no answer was saved.
    EXPECT_EQ(requestAndWait(*permissions, permission, nullptr), AuthorizationStatus::notDetermined);
    EXPECT_EQ(permissions->status(permission), AuthorizationStatus::notDetermined);
  }
}

// The library's consent dialog is the caller's (a widget on the main thread),
// never one run on the library's worker thread; the answer decides that one
// request only, so a library set back to not determined is asked again.
TEST_F(PermissionsTest, TheLibraryPromptRunsOnTheCallersThreadAndDecidesOneRequestOnly) {
  // A default id matches no running thread, so the comparison also fails if the prompt was not
  // run.
  std::thread::id askedOn;
  requestAndWait(*permissions, Permission::library, [&](Permission) {
    askedOn = std::this_thread::get_id();
    return true;
  });
  EXPECT_EQ(askedOn, std::this_thread::get_id());
  ASSERT_TRUE(permissions->set(Permission::library, AuthorizationStatus::notDetermined));
  // Passing no prompt shows whether the earlier one lingers: had it been kept, its yes would give
  // authorised here.
  EXPECT_EQ(requestAndWait(*permissions, Permission::library, nullptr), AuthorizationStatus::notDetermined);
}

TEST_F(PermissionsTest, SetGrantAndRevokeAreSeenByEveryObjectAtOnce) {
  auto otherLibrary = photos::PhotoLibrary::open(locations());
  // Built before the changes and not rebuilt, so each status it reports must be read afresh.
  auto other = permissionsOver(*otherLibrary);
  for (Permission permission : {Permission::camera, Permission::library}) {
    SCOPED_TRACE(permissionName(permission));
    for (AuthorizationStatus status : {AuthorizationStatus::restricted, AuthorizationStatus::limited,
                                       AuthorizationStatus::notDetermined}) {
      ASSERT_TRUE(permissions->set(permission, status));
      EXPECT_EQ(other->status(permission), status);
    }
    ASSERT_TRUE(permissions->grant(permission));
    EXPECT_EQ(other->status(permission), AuthorizationStatus::authorized);
    ASSERT_TRUE(permissions->revoke(permission));
    EXPECT_EQ(other->status(permission), AuthorizationStatus::denied);
  }
}

TEST_F(PermissionsTest, ACameraWhoseDeviceDoesNotOpenIsDeniedWithoutAsking) {
  bool opens = false;
  permissions->setCameraDeviceOpens([&opens] { return opens; });
  int asked = 0;
  const ConsentPrompt prompt = [&asked](Permission) {
    ++asked;
    return true;
  };
  // No answer is saved yet, which would read as not determined; the failing device check overrides
  // that with denied.
  EXPECT_EQ(permissions->status(Permission::camera), AuthorizationStatus::denied);
  EXPECT_EQ(requestAndWait(*permissions, Permission::camera, prompt), AuthorizationStatus::denied);
  EXPECT_EQ(asked, 0);

  // Once the device opens, the user's own answer counts: still to be asked.
  opens = true;
  // The earlier denial was not saved, or it would show here.
  EXPECT_EQ(permissions->status(Permission::camera), AuthorizationStatus::notDetermined);
  EXPECT_EQ(requestAndWait(*permissions, Permission::camera, prompt), AuthorizationStatus::authorized);
  EXPECT_EQ(asked, 1);
}

TEST_F(PermissionsTest, AnAnswerThatCannotBeKeptIsReportedAndAGarbledOneReadsAsNotDetermined) {
  // A folder where the file should be: nothing can replace it.
  fs::create_directories(files().camera);
  EXPECT_FALSE(permissions->grant(Permission::camera));
  EXPECT_EQ(permissions->status(Permission::camera), AuthorizationStatus::notDetermined);
  // Removes just the empty folder; its parent stays, so the stream below can create the file.
  fs::remove(files().camera);

  // The leading digit must not be enough: text after the number makes the whole answer unreadable.
  std::ofstream(files().camera) << "3 or so";
  EXPECT_EQ(permissions->status(Permission::camera), AuthorizationStatus::notDetermined);
}

TEST(StatusWords, EveryStatusAndPermissionHasItsWords) {
  EXPECT_STREQ(statusInWords(AuthorizationStatus::notDetermined), "not determined");
  EXPECT_STREQ(statusInWords(AuthorizationStatus::restricted), "restricted");
  EXPECT_STREQ(statusInWords(AuthorizationStatus::denied), "denied");
  EXPECT_STREQ(statusInWords(AuthorizationStatus::authorized), "authorised");
  EXPECT_STREQ(statusInWords(AuthorizationStatus::limited), "limited");
  EXPECT_EQ(permissionNamed("camera"), Permission::camera);
  EXPECT_EQ(permissionNamed("library"), Permission::library);
  // Names are matched with their case.
  EXPECT_EQ(permissionNamed("Camera"), std::nullopt);
  EXPECT_EQ(permissionNamed(""), std::nullopt);
}

}  // namespace
}  // namespace tempello::permissions
