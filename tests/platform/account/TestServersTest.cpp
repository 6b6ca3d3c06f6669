// The account's servers as the tests run them: the provider takes a browser
// sign-in to the application's loopback redirect, and the database keeps its
// records for its admin only.
#include "platform/account/AuthorizationRequest.h"
#include "platform/account/LoopbackRedirect.h"
#include "tests/support/HttpExchange.h"
#include "tests/support/TestServers.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace tempello::account {
namespace {

using tempello::testing::exchange;
using tempello::testing::HttpReply;
using tempello::testing::TestServers;

class TestServersTest : public ::testing::Test {
 protected:
  // Node takes a moment to start; the suite shares one pair of servers.
  static void SetUpTestSuite() { servers = std::make_unique<TestServers>(); }
  static void TearDownTestSuite() { servers.reset(); }
  void SetUp() override { ASSERT_TRUE(servers->ok()) << servers->error(); }

  QUrl authorizationEndpoint() {
    QUrl url = servers->issuer();
    url.setPath("/.well-known/openid-configuration");
    const HttpReply reply = exchange(network, QNetworkRequest(url), "GET");
    EXPECT_EQ(reply.status, 200) << reply.error;
    const QJsonObject discovery = QJsonDocument::fromJson(reply.body).object();
    EXPECT_EQ(QUrl(discovery.value("issuer").toString()), servers->issuer());
    return QUrl(discovery.value("authorization_endpoint").toString());
  }

  // Signs in through the browser as `login` and returns what the loopback redirect heard.
  std::optional<LoopbackRedirect::Answer> signIn(const std::string& login, bool cancel) {
    const AuthorizationRequest request = AuthorizationRequest::fresh();
    std::optional<LoopbackRedirect::Answer> answer;
    LoopbackRedirect redirect(request.state, [&](LoopbackRedirect::Answer given) { answer = std::move(given); });
    EXPECT_TRUE(redirect.isListening());
    const QUrl url = request.url(authorizationEndpoint(), servers->clientId(), redirect.redirectUri());
    std::string why;
    EXPECT_TRUE(tempello::testing::signInWithBrowser(url, login, cancel, &why)) << why;
    return answer;
  }

  HttpReply post(const QString& path, const QJsonObject& document, bool asAdmin) {
    QUrl url = servers->database();
    url.setPath(path);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    if (asAdmin) {
      const std::string credentials = servers->databaseUser() + ":" + servers->databasePassword();
      request.setRawHeader("Authorization", "Basic " + QByteArray::fromStdString(credentials).toBase64());
    }
    return exchange(network, request, "POST", QJsonDocument(document).toJson(QJsonDocument::Compact));
  }

  static inline std::unique_ptr<TestServers> servers;
  QNetworkAccessManager network;
};

TEST_F(TestServersTest, SigningInAtTheProviderBringsACodeToTheLoopbackRedirect) {
  for (const char* login : {"ada", "nobody"}) {
    SCOPED_TRACE(login);
    const std::optional<LoopbackRedirect::Answer> answer = signIn(login, false);
    ASSERT_TRUE(answer.has_value());
    const auto* code = std::get_if<LoopbackRedirect::Code>(&*answer);
    ASSERT_NE(code, nullptr) << "refused: " << std::get<LoopbackRedirect::Refused>(*answer).reason;
    EXPECT_FALSE(code->code.empty());
  }
}

TEST_F(TestServersTest, CancellingTheSignInBringsAccessDenied) {
  const std::optional<LoopbackRedirect::Answer> answer = signIn("ada", true);
  ASSERT_TRUE(answer.has_value());
  const auto* refused = std::get_if<LoopbackRedirect::Refused>(&*answer);
  ASSERT_NE(refused, nullptr) << "a code came back";
  EXPECT_EQ(refused->reason, "access_denied");
}

TEST_F(TestServersTest, TheDatabaseTakesRecordsFromItsAdminOnly) {
  const QJsonObject record{{"name", "Ada Lovelace"}, {"email", "ada@example.org"}};
  EXPECT_EQ(post("/users", record, false).status, 401);
  EXPECT_TRUE(servers->documents("users").empty());

  const HttpReply written = post("/users", record, true);
  ASSERT_EQ(written.status, 201) << written.error << written.body.toStdString();
  const std::vector<QJsonObject> documents = servers->documents("users");
  ASSERT_EQ(documents.size(), 1u);
  EXPECT_EQ(documents[0].value("name").toString(), "Ada Lovelace");
  EXPECT_EQ(documents[0].value("email").toString(), "ada@example.org");
  EXPECT_EQ(documents[0].value("_id").toString(), QJsonDocument::fromJson(written.body).object().value("id").toString());
}

}  // namespace
}  // namespace tempello::account
