#include "platform/permissions/FirstScreen.h"

#include <gtest/gtest.h>

namespace tempello::permissions {
namespace {

using photos::AuthorizationStatus;

constexpr AuthorizationStatus kStatuses[] = {AuthorizationStatus::notDetermined, AuthorizationStatus::restricted,
                                             AuthorizationStatus::denied, AuthorizationStatus::authorized,
                                             AuthorizationStatus::limited};

// Rows: the library's read-write status; columns: the camera's; both in the
// order of kStatuses (not determined, restricted, denied, authorised, limited).
constexpr bool kOpensOnCamera[5][5] = {
    {false, false, false, false, false},
    {false, false, false, false, false},
    {false, false, false, false, false},
    {false, false, false, true, false},
    {false, false, false, false, false},
};

TEST(FirstScreen, OnlyBothAuthorisedOpenOnTheCameraForEveryPairOfStatuses) {
  for (int library = 0; library < 5; ++library) {
    for (int camera = 0; camera < 5; ++camera) {
      EXPECT_EQ(opensOnCamera(kStatuses[library], kStatuses[camera]), kOpensOnCamera[library][camera])
          << "library " << library << ", camera " << camera;
    }
  }
}

}  // namespace
}  // namespace tempello::permissions
