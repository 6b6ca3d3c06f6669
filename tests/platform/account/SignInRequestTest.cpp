// The browser's half of a sign-in: the address it opens, and the loopback
// redirect it comes back to, driven with an HTTP client as the browser.
#include "platform/account/AuthorizationRequest.h"
#include "platform/account/LoopbackRedirect.h"
#include "platform/account/Nonce.h"
#include "tests/support/EventLoop.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace tempello::account {
namespace {

using tempello::testing::runEventsUntil;

TEST(AuthorizationRequest, TheAddressCarriesTheFlowsParametersAndNoSecret) {
  const AuthorizationRequest request = AuthorizationRequest::fresh();
  EXPECT_EQ(request.state.size(), 32u);
  EXPECT_EQ(request.codeVerifier.size(), 64u);
  EXPECT_NE(request.state, AuthorizationRequest::fresh().state);
  const QUrl url = request.url(QUrl("https://id.example/auth?prompt=login"), "tempello",
                               QUrl("http://127.0.0.1:5123/callback"));
  EXPECT_EQ(url.host(), "id.example");
  const QUrlQuery query(url);
  auto value = [&](const char* name) { return query.queryItemValue(name, QUrl::FullyDecoded).toStdString(); };
  EXPECT_EQ(value("prompt"), "login") << "the endpoint's own parameters stay";
  EXPECT_EQ(value("response_type"), "code");
  EXPECT_EQ(value("client_id"), "tempello");
  EXPECT_EQ(value("redirect_uri"), "http://127.0.0.1:5123/callback");
  EXPECT_EQ(value("scope"), "openid profile email");
  EXPECT_EQ(value("state"), request.state);
  EXPECT_EQ(value("nonce"), requestNonce(request.rawNonce));
  EXPECT_EQ(value("code_challenge_method"), "S256");
  EXPECT_EQ(value("code_challenge"), codeChallenge(request.codeVerifier));
  const std::string address = url.toString().toStdString();
  EXPECT_EQ(address.find(request.codeVerifier), std::string::npos);
  EXPECT_EQ(address.find(request.rawNonce), std::string::npos);
}

TEST(AuthorizationRequest, TheCodeChallengeIsTheS256OfTheVerifier) {
  // The example of RFC 7636, appendix B.
  EXPECT_EQ(codeChallenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"), "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

class LoopbackRedirectTest : public ::testing::Test {
 protected:
  // What the browser sees for `pathAndQuery` at the redirect's port.
  int visit(const QString& pathAndQuery) {
    QUrl url = redirect.redirectUri();
    url.setPath({});
    QNetworkReply* reply = browser.get(QNetworkRequest(QUrl(url.toString() + pathAndQuery)));
    EXPECT_TRUE(runEventsUntil([&] { return reply->isFinished(); }));
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    return status;
  }

  QNetworkAccessManager browser;
  std::optional<LoopbackRedirect::Answer> answer;
  int answers = 0;
  LoopbackRedirect redirect{"the-state", [this](LoopbackRedirect::Answer given) {
                              answer = std::move(given);
                              ++answers;
                            }};
};

TEST_F(LoopbackRedirectTest, OnlyTheRedirectWithTheRequestsStateIsTakenThenItCloses) {
  ASSERT_TRUE(redirect.isListening());
  EXPECT_EQ(redirect.redirectUri().host(), "127.0.0.1");
  EXPECT_EQ(visit("/callback?code=abc&state=another"), 400);
  EXPECT_EQ(visit("/callback?code=abc"), 400);
  EXPECT_EQ(visit("/favicon.ico"), 400);
  EXPECT_EQ(answers, 0);

  EXPECT_EQ(visit("/callback?code=a%2Bb&state=the-state"), 200);
  ASSERT_EQ(answers, 1);
  ASSERT_TRUE(std::holds_alternative<LoopbackRedirect::Code>(*answer));
  EXPECT_EQ(std::get<LoopbackRedirect::Code>(*answer).code, "a+b");
  EXPECT_FALSE(redirect.isListening()) << "one redirect, then it closes";
  EXPECT_NE(redirect.redirectUri().port(), 0) << "the code exchange names the same address";
}

TEST_F(LoopbackRedirectTest, ACancelledSignInComesBackAsTheProvidersError) {
  EXPECT_EQ(visit("/callback?error=access_denied&state=the-state"), 200);
  ASSERT_EQ(answers, 1);
  ASSERT_TRUE(std::holds_alternative<LoopbackRedirect::Refused>(*answer));
  EXPECT_EQ(std::get<LoopbackRedirect::Refused>(*answer).reason, "access_denied");
}

// A sign-in left in the browser does not keep a port open for ever.
TEST(LoopbackRedirect, GivesUpAfterItsWaitLimitAndClosesThePort) {
  int answers = 0;
  std::optional<LoopbackRedirect::Answer> answer;
  LoopbackRedirect redirect(
      "the-state",
      [&](LoopbackRedirect::Answer given) {
        answer = std::move(given);
        ++answers;
      },
      std::chrono::milliseconds(200));
  ASSERT_TRUE(redirect.isListening());
  ASSERT_TRUE(runEventsUntil([&] { return answers > 0; }));
  EXPECT_TRUE(std::holds_alternative<LoopbackRedirect::TimedOut>(*answer));
  EXPECT_FALSE(redirect.isListening());
  QNetworkAccessManager browser;
  QNetworkReply* reply = browser.get(QNetworkRequest(QUrl(redirect.redirectUri().toString() + "?code=late&state=the-state")));
  ASSERT_TRUE(runEventsUntil([&] { return reply->isFinished(); }));
  EXPECT_EQ(reply->error(), QNetworkReply::ConnectionRefusedError);
  EXPECT_EQ(answers, 1);
  delete reply;
}

// The page after the code says no outcome: the code is not redeemed yet.
TEST_F(LoopbackRedirectTest, ThePageAfterACodeClaimsNoOutcome) {
  QUrl url = redirect.redirectUri();
  url.setQuery("code=abc&state=the-state");
  QNetworkReply* reply = browser.get(QNetworkRequest(url));
  ASSERT_TRUE(runEventsUntil([&] { return reply->isFinished(); }));
  const QByteArray page = reply->readAll();
  EXPECT_FALSE(page.contains("Signed in")) << page.toStdString();
  EXPECT_TRUE(page.contains("says how it went")) << page.toStdString();
  delete reply;
}

TEST(LoopbackRedirect, TheBrowserGetsItsPageEvenWhenTheListenerGoesWithTheAnswer) {
  // What a screen does when the sign-in ends: it drops the sign-in, and its listener, at once.
  std::unique_ptr<LoopbackRedirect> redirect;
  redirect = std::make_unique<LoopbackRedirect>("the-state", [&redirect](LoopbackRedirect::Answer) {
    QTimer::singleShot(0, [&redirect] { redirect.reset(); });
  });
  QNetworkAccessManager browser;
  QNetworkReply* reply = browser.get(QNetworkRequest(QUrl(
      redirect->redirectUri().toString() + "?error=access_denied&state=the-state")));
  ASSERT_TRUE(runEventsUntil([&] { return reply->isFinished(); }));
  EXPECT_EQ(redirect, nullptr);
  EXPECT_EQ(reply->error(), QNetworkReply::NoError) << reply->errorString().toStdString();
  EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
  EXPECT_TRUE(reply->readAll().contains("The sign-in did not complete"));
  delete reply;
}

}  // namespace
}  // namespace tempello::account
