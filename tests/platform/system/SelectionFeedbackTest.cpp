#include "platform/system/SelectionFeedback.h"

#include "tests/platform/system/FakeBusPeer.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <gtest/gtest.h>

namespace tempello::system {
namespace {

TEST(SelectionFeedback, EveryTickCountsWithoutDaemon) {
  SelectionFeedback feedback(QDBusConnection(QStringLiteral("tempello-no-bus")));
  EXPECT_EQ(feedback.count(), 0);
  for (int i = 0; i < 3; ++i) feedback.selectionChanged();
  EXPECT_EQ(feedback.count(), 3);
}

TEST(SelectionFeedback, EveryTickAsksTheFeedbackDaemonForTheButtonEvent) {
  testing::FakeBusPeer feedbackd([](const QDBusMessage& call) { return call.createReply(QVariant::fromValue(1u)); });
  SelectionFeedback feedback(feedbackd.client());
  feedback.selectionChanged();
  feedback.selectionChanged();
  EXPECT_EQ(feedback.count(), 2);

  ASSERT_TRUE(feedbackd.waitForCalls(2));
  for (const auto& call : feedbackd.calls()) {
    EXPECT_EQ(call.path(), "/org/sigxcpu/Feedback");
    EXPECT_EQ(call.interface(), "org.sigxcpu.Feedback");
    EXPECT_EQ(call.member(), "TriggerFeedback");
    ASSERT_EQ(call.signature(), "ssa{sv}i");
    const auto arguments = call.arguments();
    EXPECT_EQ(arguments[0].toString(), "org.tempello.Tempello");
    EXPECT_EQ(arguments[1].toString(), "button-pressed");
    EXPECT_TRUE(qdbus_cast<QVariantMap>(arguments[2]).isEmpty());
    EXPECT_EQ(arguments[3].toInt(), -1);
  }
}

}  // namespace
}  // namespace tempello::system
