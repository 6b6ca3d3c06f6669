/*
 * Checks that each selection tick is counted and sent to the feedback daemon as a one-way message.
 * RecordingBus makes the difference visible: send() only records, while call() also runs the
 * answer function, which here reports a failure.
 */
#include "platform/system/SelectionFeedback.h"

#include "tests/platform/system/RecordingBus.h"

#include <gtest/gtest.h>

namespace tempello::system {
namespace {

TEST(SelectionFeedback, EveryTickCountsWithoutDaemon) {
  SelectionFeedback feedback(testing::noBus());
  EXPECT_EQ(feedback.count(), 0);
  // With no daemon to reach, the count is the one trace a tick leaves.
  for (int i = 0; i < 3; ++i) feedback.selectionChanged();
  EXPECT_EQ(feedback.count(), 3);
}

TEST(SelectionFeedback, EveryTickAsksTheFeedbackDaemonForTheButtonEventWithoutWaiting) {
  auto messages = std::make_shared<std::vector<QDBusMessage>>();
  // Blocking calls fail the test: a tick must never wait for the daemon.
  SelectionFeedback feedback(std::make_unique<testing::RecordingBus>(messages, [](const QDBusMessage& call) {
    ADD_FAILURE() << "waited for " << call.member().toStdString();
    return call.createReply();
  }));
  feedback.selectionChanged();
  feedback.selectionChanged();
  EXPECT_EQ(feedback.count(), 2);

  // Two ticks make two messages, with no merging of quick repeats.
  ASSERT_EQ(messages->size(), 2u);
  for (const auto& message : *messages) {
    EXPECT_EQ(message.service(), "org.sigxcpu.Feedback");
    EXPECT_EQ(message.path(), "/org/sigxcpu/Feedback");
    EXPECT_EQ(message.interface(), "org.sigxcpu.Feedback");
    EXPECT_EQ(message.member(), "TriggerFeedback");
    const auto arguments = message.arguments();
    // Stops the test before the indexing below if an argument is missing.
    ASSERT_EQ(arguments.size(), 4);
    EXPECT_EQ(arguments[0].toString(), "org.tempello.Tempello");
    EXPECT_EQ(arguments[1].toString(), "button-pressed");
    // An empty map must still travel as a map, so its type is checked apart from its contents.
    EXPECT_EQ(arguments[2].typeId(), QMetaType::QVariantMap);  // the hints, a{sv}
    EXPECT_TRUE(arguments[2].toMap().isEmpty());
    EXPECT_EQ(arguments[3].typeId(), QMetaType::Int);
    EXPECT_EQ(arguments[3].toInt(), -1);
  }
}

}  // namespace
}  // namespace tempello::system
