#include "app/settings/FeedbackMail.h"

#include <QUrlQuery>
#include <gtest/gtest.h>

namespace tempello::settings {
namespace {

TEST(FeedbackMail, AddressesTheMailboxWithTheSubjectAndATwoLineBody) {
  const QUrl mail = feedbackMail("support@example.org", "Debian GNU/Linux 12 (bookworm)", {"2.1", "7"});
  EXPECT_EQ(mail.scheme(), "mailto");
  EXPECT_EQ(mail.path(), "support@example.org");
  const QUrlQuery fields(mail);
  EXPECT_EQ(fields.queryItemValue("subject", QUrl::FullyDecoded), "Feedback - Tempello app");
  EXPECT_EQ(fields.queryItemValue("body", QUrl::FullyDecoded),
            "Debian GNU/Linux 12 (bookworm)\nTempello version: 2.1 (7)");
  EXPECT_EQ(fields.queryItems().size(), 2);
}

TEST(FeedbackMail, NoTextCanAddFieldsOrChangeTheRecipient) {
  const QString system = "Weird & OS?cc=x@example.net+%41#end";
  const QUrl mail = feedbackMail("support@example.org", system, {"", ""});
  const QUrlQuery fields(QUrl(mail.toString(QUrl::FullyEncoded)));  // as the mail program receives it
  EXPECT_EQ(fields.queryItems().size(), 2);
  EXPECT_FALSE(fields.hasQueryItem("cc"));
  EXPECT_EQ(fields.queryItemValue("body", QUrl::FullyDecoded), system + "\nTempello version: -");
  EXPECT_EQ(QUrl(mail.toString(QUrl::FullyEncoded)).path(), "support@example.org");
}

}  // namespace
}  // namespace tempello::settings
