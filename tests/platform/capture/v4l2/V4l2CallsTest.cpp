/*
 * Tests the retry on EINTR and the swapping of the call table, with a lambda in place of the real
 * ioctl.
 */
#include "platform/capture/v4l2/V4l2Calls.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace tempello::capture::v4l2 {
namespace {

TEST(V4l2Calls, AnInterruptedIoctlIsTriedAgainAndOtherFailuresAreReturned) {
  int calls = 0;
  int failWith = EINTR;
  V4l2Calls table = V4l2Calls::native();
  table.ioctl = [&](int, unsigned long, void*) {
    // Two interruptions, then success, make three calls; ENODEV must return after one.
    if (++calls < 3) {
      errno = failWith;
      return -1;
    }
    return 0;
  };
  ScopedV4l2Calls scope(table);
  EXPECT_EQ(retryingIoctl(3, 0, nullptr), 0);
  EXPECT_EQ(calls, 3);

  calls = 0;
  failWith = ENODEV;
  EXPECT_EQ(retryingIoctl(3, 0, nullptr), -1);
  EXPECT_EQ(errno, ENODEV);
  EXPECT_EQ(calls, 1);
}

TEST(V4l2Calls, TheScopeRestoresTheTableItReplaced) {
  const V4l2Calls* native = &v4l2Calls();
  {
    ScopedV4l2Calls scope(V4l2Calls::native());
    // Comparing addresses shows which table is in force, whatever the tables hold.
    EXPECT_NE(&v4l2Calls(), native);
  }
  EXPECT_EQ(&v4l2Calls(), native);
}

}  // namespace
}  // namespace tempello::capture::v4l2
