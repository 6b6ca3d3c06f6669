// The provider's discovery document: which of its endpoints Tempello will use.
#include "platform/account/AccountServer.h"

#include <gtest/gtest.h>

#include <string>

namespace tempello::account {
namespace {

QJsonObject document(const QString& issuer, const QString& authorization, const QString& userInfo = {}) {
  QJsonObject fields{{"issuer", issuer},
                     {"authorization_endpoint", authorization},
                     {"token_endpoint", issuer + "/token"},
                     {"jwks_uri", issuer + "/jwks"}};
  if (!userInfo.isEmpty()) fields.insert("userinfo_endpoint", userInfo);
  return fields;
}

// Every endpoint follows the rule of the configured addresses: https://, or
// plain http:// to this machine only. A document that sends the browser or
// the code exchange over plain HTTP to another host is refused, saying which.
TEST(Discovery, EndpointsMustBeHttpsOrThisMachine) {
  const QUrl issuer("https://id.example.org");
  const struct {
    QJsonObject document;
    QUrl issuer;
    std::string refusal;  // empty: used
  } cases[] = {
      {document("https://id.example.org", "https://id.example.org/auth", "https://id.example.org/me"), issuer, ""},
      {document("http://127.0.0.1:9400", "http://127.0.0.1:9400/auth"), QUrl("http://127.0.0.1:9400"), ""},
      {document("https://id.example.org", "http://login.example.net/auth"), issuer,
       "The provider's discovery names an address that is not https:// (http://login.example.net/auth)"},
      {document("https://id.example.org", "https://id.example.org/auth", "http://id.example.org/me"), issuer,
       "The provider's discovery names an address that is not https:// (http://id.example.org/me)"},
      {document("https://other.example.org", "https://other.example.org/auth"), issuer,
       "The provider's discovery names another issuer"},
      {document("https://id.example.org", ""), issuer, "The provider's discovery lacks an endpoint"},
  };
  for (const auto& c : cases) {
    const auto endpoints = endpointsFrom(c.document, c.issuer);
    if (c.refusal.empty()) {
      ASSERT_TRUE(std::holds_alternative<ProviderEndpoints>(endpoints)) << std::get<Failure>(endpoints).reason;
      EXPECT_EQ(std::get<ProviderEndpoints>(endpoints).authorization,
                QUrl(c.document.value("authorization_endpoint").toString()));
    } else {
      ASSERT_TRUE(std::holds_alternative<Failure>(endpoints)) << c.refusal;
      EXPECT_EQ(std::get<Failure>(endpoints).reason, c.refusal);
    }
  }
}

}  // namespace
}  // namespace tempello::account
