// ID tokens signed at test time with cjose, as a provider signs them.
#include "platform/account/IdToken.h"

#include <cjose/cjose.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tempello::account {
namespace {

using namespace std::chrono_literals;

// A provider's signing key: RSA 2048, with its id.
class SigningKey {
 public:
  explicit SigningKey(const char* kid) {
    const std::uint8_t exponent[] = {0x01, 0x00, 0x01};
    key_ = cjose_jwk_create_RSA_random(2048, exponent, sizeof exponent, &error_);
    cjose_jwk_set_kid(key_, kid, std::strlen(kid), &error_);
  }
  ~SigningKey() { cjose_jwk_release(key_); }

  // The public half, as a JWKS lists it.
  QJsonObject publicJwk() const {
    char* json = cjose_jwk_to_json(key_, false, &error_);
    const QJsonObject jwk = QJsonDocument::fromJson(json).object();
    std::free(json);
    return jwk;
  }

  std::string sign(const QJsonObject& claims, const char* algorithm = "RS256") const {
    cjose_header_t* header = cjose_header_new(&error_);
    cjose_header_set(header, CJOSE_HDR_ALG, algorithm, &error_);
    cjose_header_set(header, CJOSE_HDR_KID, cjose_jwk_get_kid(key_, &error_), &error_);
    const QByteArray payload = QJsonDocument(claims).toJson(QJsonDocument::Compact);
    cjose_jws_t* jws = cjose_jws_sign(key_, header, reinterpret_cast<const std::uint8_t*>(payload.constData()),
                                      static_cast<std::size_t>(payload.size()), &error_);
    const char* compact = nullptr;
    cjose_jws_export(jws, &compact, &error_);
    std::string token = compact;
    cjose_jws_release(jws);
    cjose_header_release(header);
    return token;
  }

 private:
  cjose_jwk_t* key_ = nullptr;
  mutable cjose_err error_{};
};

std::string jwks(std::initializer_list<QJsonObject> keys) {
  QJsonArray list;
  for (const QJsonObject& key : keys) list.append(key);
  return QJsonDocument(QJsonObject{{"keys", list}}).toJson(QJsonDocument::Compact).toStdString();
}

class IdTokenTest : public ::testing::Test {
 protected:
  QJsonObject claims() const {
    return {{"iss", "https://id.example"}, {"aud", "tempello"}, {"sub", "user-17"},
            {"exp", static_cast<double>(std::chrono::system_clock::to_time_t(now + 10min))},
            {"nonce", "c0ffee"},          {"given_name", "Ada"},  {"family_name", "Lovelace"},
            {"email", "ada@example.org"}};
  }

  const std::chrono::system_clock::time_point now = std::chrono::system_clock::now();
  const TokenExpectations expected{.issuer = "https://id.example", .audience = "tempello", .nonce = "c0ffee", .now = now};
  SigningKey provider{"key-1"};
  SigningKey stranger{"key-1"};  // the same id, another key
};

TEST_F(IdTokenTest, AProvidersTokenGivesTheUserItNames) {
  const auto checked = verifyIdToken(provider.sign(claims()), jwks({provider.publicJwk()}), expected);
  ASSERT_TRUE(std::holds_alternative<SignedInUser>(checked)) << std::get<std::string>(checked);
  const SignedInUser& user = std::get<SignedInUser>(checked);
  EXPECT_EQ(user.userId, "user-17");
  EXPECT_EQ(user.givenName, "Ada");
  EXPECT_EQ(user.familyName, "Lovelace");
  EXPECT_EQ(user.email, "ada@example.org");

  QJsonObject bare = claims();
  for (const char* claim : {"given_name", "family_name", "email"}) bare.remove(claim);
  bare["aud"] = QJsonArray{"another", "tempello"};
  const auto nameless = verifyIdToken(provider.sign(bare), jwks({stranger.publicJwk(), provider.publicJwk()}), expected);
  ASSERT_TRUE(std::holds_alternative<SignedInUser>(nameless)) << std::get<std::string>(nameless);
  EXPECT_EQ(std::get<SignedInUser>(nameless).userId, "user-17");
  EXPECT_EQ(std::get<SignedInUser>(nameless).givenName, "");
  EXPECT_EQ(std::get<SignedInUser>(nameless).email, "");
}

TEST_F(IdTokenTest, ATokenFailingAnyCheckIsRefusedWithTheCheckNotItsContents) {
  struct Case {
    const char* name;
    std::string token;
    const char* reason;
  };
  auto with = [&](const char* claim, QJsonValue value) {
    QJsonObject changed = claims();
    changed[claim] = value;
    return provider.sign(changed);
  };
  std::string tampered = provider.sign(claims());
  char& inClaims = tampered[tampered.find('.') + 5];
  inClaims = inClaims == 'A' ? 'B' : 'A';
  const auto base64 = [](const QByteArray& bytes) {
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString();
  };
  const std::string unsigned_ = base64(R"({"alg":"none"})") + "." +
                                base64(QJsonDocument(claims()).toJson(QJsonDocument::Compact)) + ".";
  const Case cases[] = {
      {"another key", stranger.sign(claims()), "signature"},
      {"tampered claims", tampered, "signature"},
      {"not a token", "not.a.token", "not a signed token"},
      {"unsigned", unsigned_, "not"},
      {"wrong issuer", with("iss", "https://evil.example"), "another issuer"},
      {"wrong audience", with("aud", "someone-else"), "another client"},
      {"expired", with("exp", static_cast<double>(std::chrono::system_clock::to_time_t(now - 5min))), "expired"},
      {"no expiry", with("exp", QJsonValue()), "expired"},
      {"wrong nonce", with("nonce", "decaf"), "nonce"},
  };
  for (const Case& c : cases) {
    const auto checked = verifyIdToken(c.token, jwks({provider.publicJwk()}), expected);
    ASSERT_TRUE(std::holds_alternative<std::string>(checked)) << c.name;
    const std::string& reason = std::get<std::string>(checked);
    EXPECT_THAT(reason, ::testing::HasSubstr(c.reason)) << c.name;
    for (const char* secret : {"user-17", "Ada", "Lovelace", "ada@example.org", "c0ffee"}) {
      EXPECT_THAT(reason, ::testing::Not(::testing::HasSubstr(secret))) << c.name;
    }
  }
}

}  // namespace
}  // namespace tempello::account
