#include "platform/system/IdleInhibitor.h"

#include <gtest/gtest.h>

namespace tempello::system {
namespace {

TEST(IdleInhibitor, WithoutBusTheWishIsRememberedAndRepeatsChangeNothing) {
  IdleInhibitor inhibitor(QDBusConnection(QStringLiteral("tempello-no-bus")));
  EXPECT_FALSE(inhibitor.isIdleTimerDisabled());

  const bool steps[] = {true, true, false, false, true};
  for (bool disabled : steps) {
    inhibitor.setIdleTimerDisabled(disabled);
    EXPECT_EQ(inhibitor.isIdleTimerDisabled(), disabled);
  }
}

}  // namespace
}  // namespace tempello::system
