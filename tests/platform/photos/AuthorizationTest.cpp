/*
 * Follows the library's authorisation from a request through the prompt to the saved file and
 * back. A request's completion arrives on another thread, so the helpers turn it into a wait. New
 * objects over the same file show what was really kept.
 */
#include "platform/photos/Authorization.h"

#include "tests/platform/photos/LibraryTesting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

namespace tempello::photos {
namespace {

using testing::LibraryTest;
using testing::requestAuthorizationAndWait;

class PhotosAuthorization : public LibraryTest {};

TEST_F(PhotosAuthorization, WithoutAPromptARequestLeavesItNotDetermined) {
  auto library = openLibrary({}, false);
  EXPECT_EQ(library->authorizationStatus(), AuthorizationStatus::notDetermined);
  EXPECT_EQ(requestAuthorizationAndWait(*library), AuthorizationStatus::notDetermined);
  EXPECT_EQ(library->authorizationStatus(), AuthorizationStatus::notDetermined);
}

TEST_F(PhotosAuthorization, ThePromptIsAskedOnceAndItsAnswerKeptForEveryLibraryObject) {
  for (bool granted : {true, false}) {
    SCOPED_TRACE(granted);
    std::filesystem::remove(locations().authorization);
    const AuthorizationStatus expected = granted ? AuthorizationStatus::authorized : AuthorizationStatus::denied;
    auto library = openLibrary({}, false);
    // Atomic because the count may be raised on a thread other than the test's.
    std::atomic<int> asked = 0;
    library->setAuthorizationPrompt([&] {
      ++asked;
      return granted;
    });
    // The first request reports the thread its completion ran on; the second, below, must be
    // answered without another prompt.
    const auto answeredOn = testing::awaitAnswer<std::thread::id>([&](auto answer) {
      library->requestAuthorization([answer](AuthorizationStatus) { answer(std::this_thread::get_id()); });
    });
    EXPECT_NE(answeredOn, std::this_thread::get_id());
    EXPECT_EQ(requestAuthorizationAndWait(*library), expected);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(library->authorizationStatus(), expected);
    EXPECT_EQ(openLibrary({}, false)->authorizationStatus(), expected);
  }
}

TEST_F(PhotosAuthorization, AnUnreadableAnswerCountsAsNotDetermined) {
  // 9 and -1 are whole numbers that match no status, and "3 and more" has text after its number;
  // neither kind is taken as an answer.
  for (const char* contents : {"", "seven", "9", "-1", "3 and more"}) {
    SCOPED_TRACE(contents);
    std::filesystem::create_directories(locations().authorization.parent_path());
    std::ofstream(locations().authorization) << contents;
    EXPECT_EQ(Authorization(locations().authorization).status(), AuthorizationStatus::notDetermined);
  }
  // A trailing newline is accepted.
  std::ofstream(locations().authorization) << "4\n";
  EXPECT_EQ(Authorization(locations().authorization).status(), AuthorizationStatus::limited);
}

}  // namespace
}  // namespace tempello::photos
