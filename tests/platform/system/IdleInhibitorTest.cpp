/*
 * Follows the messages an IdleInhibitor sends to the screen saver service as its wish is switched
 * on and off. A RecordingBus supplies the daemon's answer, and the shared record outlives the
 * inhibitor, so messages sent by its destructor can be checked too.
 */
#include "platform/system/IdleInhibitor.h"

#include "tests/platform/system/RecordingBus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tempello::system {
namespace {

using testing::RecordingBus;

// The messages a screen saver service received, as "Member(arguments)".
std::vector<std::string> described(const std::vector<QDBusMessage>& messages) {
  std::vector<std::string> lines;
  for (const auto& message : messages) {
    // The address is checked here for each message, so the returned lines need only member and
    // arguments, as in "UnInhibit(7)".
    EXPECT_EQ(message.service(), "org.freedesktop.ScreenSaver");
    EXPECT_EQ(message.path(), "/org/freedesktop/ScreenSaver");
    EXPECT_EQ(message.interface(), "org.freedesktop.ScreenSaver");
    QStringList arguments;
    for (const auto& argument : message.arguments()) arguments << argument.toString();
    lines.push_back((message.member() + "(" + arguments.join(",") + ")").toStdString());
  }
  return lines;
}

const std::string kInhibit = "Inhibit(Tempello,Capturing a time-lapse)";

TEST(IdleInhibitor, WithoutBusTheWishIsRememberedAndRepeatsChangeNothing) {
  IdleInhibitor inhibitor(testing::noBus());
  EXPECT_FALSE(inhibitor.isIdleTimerDisabled());

  // The pairs repeat a wish already in force; the last step turns it on again after a release.
  const bool steps[] = {true, true, false, false, true};
  for (bool disabled : steps) {
    inhibitor.setIdleTimerDisabled(disabled);
    EXPECT_EQ(inhibitor.isIdleTimerDisabled(), disabled);
  }
}

TEST(IdleInhibitor, HoldsOneInhibitionAndGivesItBackOnEnableAndDestruction) {
  auto messages = std::make_shared<std::vector<QDBusMessage>>();
  {
    IdleInhibitor inhibitor(std::make_unique<RecordingBus>(messages, [](const QDBusMessage& call) {
      return call.createReply(QVariant::fromValue(7u));  // the cookie
    }));
    // Five settings make three messages, because the repeats send nothing; the fourth message
    // comes from the destructor at the end of this block.
    inhibitor.setIdleTimerDisabled(true);
    inhibitor.setIdleTimerDisabled(true);
    inhibitor.setIdleTimerDisabled(false);
    inhibitor.setIdleTimerDisabled(false);
    inhibitor.setIdleTimerDisabled(true);
    EXPECT_TRUE(inhibitor.isIdleTimerDisabled());
  }
  EXPECT_EQ(described(*messages), (std::vector<std::string>{kInhibit, "UnInhibit(7)", kInhibit, "UnInhibit(7)"}));
  // An int 7 would read the same in the text above, so the cookie's unsigned type needs its own
  // check.
  EXPECT_EQ(messages->at(1).arguments()[0].typeId(), QMetaType::UInt);
}

TEST(IdleInhibitor, ARefusedInhibitionIsRememberedAndNeverGivenBack) {
  auto messages = std::make_shared<std::vector<QDBusMessage>>();
  {
    IdleInhibitor inhibitor(std::make_unique<RecordingBus>(messages, [](const QDBusMessage& call) {
      return call.createErrorReply(QDBusError::ServiceUnknown, QStringLiteral("no screen saver here"));
    }));
    // An error reply brings no cookie, so neither the switch to false nor the destructor has
    // anything to give back. The later true asks again, which makes two Inhibit lines in all.
    inhibitor.setIdleTimerDisabled(true);
    EXPECT_TRUE(inhibitor.isIdleTimerDisabled());
    inhibitor.setIdleTimerDisabled(false);
    inhibitor.setIdleTimerDisabled(true);
  }
  EXPECT_EQ(described(*messages), (std::vector<std::string>{kInhibit, kInhibit}));
}

}  // namespace
}  // namespace tempello::system
