#include "platform/system/IdleInhibitor.h"

#include "tests/platform/system/FakeBusPeer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tempello::system {
namespace {

// The calls a screen saver service received, as "Member(arguments)".
std::vector<std::string> described(const std::vector<QDBusMessage>& calls) {
  std::vector<std::string> lines;
  for (const auto& call : calls) {
    EXPECT_EQ(call.path(), "/org/freedesktop/ScreenSaver");
    EXPECT_EQ(call.interface(), "org.freedesktop.ScreenSaver");
    QStringList arguments;
    for (const auto& argument : call.arguments()) arguments << argument.toString();
    lines.push_back((call.member() + "(" + arguments.join(",") + ")").toStdString());
  }
  return lines;
}

TEST(IdleInhibitor, WithoutBusTheWishIsRememberedAndRepeatsChangeNothing) {
  IdleInhibitor inhibitor(QDBusConnection(QStringLiteral("tempello-no-bus")));
  EXPECT_FALSE(inhibitor.isIdleTimerDisabled());

  const bool steps[] = {true, true, false, false, true};
  for (bool disabled : steps) {
    inhibitor.setIdleTimerDisabled(disabled);
    EXPECT_EQ(inhibitor.isIdleTimerDisabled(), disabled);
  }
}

TEST(IdleInhibitor, HoldsOneInhibitionAndGivesItBackOnEnableAndDestruction) {
  testing::FakeBusPeer screenSaver([](const QDBusMessage& call) {
    return call.member() == "Inhibit" ? call.createReply(QVariant::fromValue(7u)) : call.createReply();
  });
  {
    IdleInhibitor inhibitor(screenSaver.client());
    inhibitor.setIdleTimerDisabled(true);
    inhibitor.setIdleTimerDisabled(true);
    inhibitor.setIdleTimerDisabled(false);
    inhibitor.setIdleTimerDisabled(false);
    inhibitor.setIdleTimerDisabled(true);
    EXPECT_TRUE(inhibitor.isIdleTimerDisabled());
  }
  ASSERT_TRUE(screenSaver.waitForCalls(4));
  EXPECT_EQ(described(screenSaver.calls()),
            (std::vector<std::string>{"Inhibit(Tempello,Capturing a time-lapse)", "UnInhibit(7)",
                                      "Inhibit(Tempello,Capturing a time-lapse)", "UnInhibit(7)"}));
}

TEST(IdleInhibitor, ARefusedInhibitionIsRememberedAndNeverGivenBack) {
  testing::FakeBusPeer screenSaver([](const QDBusMessage& call) {
    return call.createErrorReply(QDBusError::NotSupported, QStringLiteral("no screen saver here"));
  });
  IdleInhibitor inhibitor(screenSaver.client());
  inhibitor.setIdleTimerDisabled(true);
  EXPECT_TRUE(inhibitor.isIdleTimerDisabled());
  inhibitor.setIdleTimerDisabled(false);
  inhibitor.setIdleTimerDisabled(true);  // waits for its answer, so an UnInhibit sent before it has arrived
  EXPECT_EQ(described(screenSaver.calls()),
            (std::vector<std::string>{"Inhibit(Tempello,Capturing a time-lapse)",
                                      "Inhibit(Tempello,Capturing a time-lapse)"}));
}

}  // namespace
}  // namespace tempello::system
