// What a later start hands to the running instance, in the two forms it
// travels in, and the X11 startup notification messages made of it.
#include "app/shell/ActivationRequest.h"
#include "app/shell/StartupNotification.h"

#include <gtest/gtest.h>

namespace tempello::shell {
namespace {

const ActivationRequest kRequests[] = {
    {},
    {QStringLiteral("launcher-12-host-tempello-0_TIME3456"), QString()},
    {QString(), QStringLiteral("f3b1c0de-token")},
    {QStringLiteral("id with spaces=and\nnewline"), QStringLiteral("tök%en ü")},
};

TEST(ActivationRequestTest, TravelsWholeOverTheBusAndOverTheSocket) {
  for (const ActivationRequest& request : kRequests) {
    SCOPED_TRACE(request.startupId.toStdString() + " / " + request.activationToken.toStdString());
    EXPECT_EQ(ActivationRequest::fromPlatformData(request.platformData()), request);
    const QByteArray line = request.socketLine();
    EXPECT_TRUE(line.startsWith("activate"));
    EXPECT_EQ(line.count('\n'), 1) << "one line";
    EXPECT_EQ(ActivationRequest::fromSocketLine(line), request);
  }
}

TEST(ActivationRequestTest, UsesTheFreedesktopPlatformDataKeys) {
  const QVariantMap data = ActivationRequest{QStringLiteral("id_TIME1"), QStringLiteral("token")}.platformData();
  EXPECT_EQ(data.value(QStringLiteral("desktop-startup-id")).toString(), QStringLiteral("id_TIME1"));
  EXPECT_EQ(data.value(QStringLiteral("activation-token")).toString(), QStringLiteral("token"));
  EXPECT_TRUE(ActivationRequest{}.platformData().isEmpty()) << "nothing given, nothing sent";
}

TEST(ActivationRequestTest, ASocketLineThatIsNoActivationGivesNone) {
  for (const char* line : {"", "activate", "ok\n", "activated\n", "deactivate activation-token=x\n"}) {
    EXPECT_FALSE(ActivationRequest::fromSocketLine(line).has_value()) << line;
  }
  // An older start's bare line, and words this one does not know.
  EXPECT_EQ(ActivationRequest::fromSocketLine("activate\n"), ActivationRequest{});
  EXPECT_EQ(ActivationRequest::fromSocketLine("activate colour=blue activation-token=t =x junk\n"),
            (ActivationRequest{QString(), QStringLiteral("t")}));
}

TEST(StartupNotificationTest, TheLaunchTimeIsTheNumberAfterTime) {
  EXPECT_EQ(startup::timestampOf(QStringLiteral("launcher-12-host-tempello-0_TIME3456")), 3456u);
  EXPECT_EQ(startup::timestampOf(QStringLiteral("_TIME4294967295")), 4294967295u);
  for (const char* id : {"launcher-12", "x_TIME", "x_TIME12a", "x_TIME4294967296", "x_TIME-1"}) {
    EXPECT_FALSE(startup::timestampOf(QString::fromLatin1(id)).has_value()) << id;
  }
}

TEST(StartupNotificationTest, TheRemoveMessageQuotesAnIdThatNeedsIt) {
  EXPECT_EQ(startup::removeMessage(QStringLiteral("plain_TIME1")), "remove: ID=plain_TIME1");
  EXPECT_EQ(startup::removeMessage(QStringLiteral("a b")), "remove: ID=\"a b\"");
  EXPECT_EQ(startup::removeMessage(QStringLiteral("say \"hi\"\\")), "remove: ID=\"say \\\"hi\\\"\\\\\"");
}

TEST(StartupNotificationTest, AMessageIsCutIntoTwentyBytePiecesEndingInItsNul) {
  const QByteArray message = startup::removeMessage(QStringLiteral("launcher-12-host-tempello-0_TIME3456"));
  const std::vector<QByteArray> pieces = startup::messagePieces(message);
  ASSERT_EQ(pieces.size(), 3u);  // 47 bytes and the NUL
  QByteArray joined;
  for (const QByteArray& piece : pieces) {
    EXPECT_EQ(piece.size(), 20);
    joined += piece;
  }
  EXPECT_EQ(joined.left(message.size()), message);
  EXPECT_EQ(joined.mid(message.size()), QByteArray(60 - message.size(), '\0'));
  // A message of exactly 20 bytes needs a second piece for its NUL.
  EXPECT_EQ(startup::messagePieces(QByteArray(20, 'x')).size(), 2u);
}

}  // namespace
}  // namespace tempello::shell
