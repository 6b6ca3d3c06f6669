#include "platform/system/SelectionFeedback.h"

#include <gtest/gtest.h>

namespace tempello::system {
namespace {

TEST(SelectionFeedback, EveryTickCountsWithoutDaemon) {
  SelectionFeedback feedback(QDBusConnection(QStringLiteral("tempello-no-bus")));
  EXPECT_EQ(feedback.count(), 0);
  for (int i = 0; i < 3; ++i) feedback.selectionChanged();
  EXPECT_EQ(feedback.count(), 3);
}

}  // namespace
}  // namespace tempello::system
