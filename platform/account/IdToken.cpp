/*
 * Decides whether an ID token proves who the user is, and reads the user from its claims.
 * verifyIdToken checks the signature against the provider's key set before it looks at a claim,
 * then issuer, audience, expiry and nonce, and stops at the first that fails with a reason free of
 * the token's content. SignedInUser::fromClaims does the reading for the token and for the
 * userinfo answer alike.
 */
#include "platform/account/IdToken.h"

#include <cjose/cjose.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

namespace tempello::account {

namespace {

// cjose hands out C objects with release functions of their own; these deleters let unique_ptr
// free them on every return path.
struct ReleaseJws {
  void operator()(cjose_jws_t* jws) const { cjose_jws_release(jws); }
};
struct ReleaseJwk {
  void operator()(cjose_jwk_t* jwk) const { cjose_jwk_release(jwk); }
};

// Signed with one of the keys of the set whose id matches the token's (any
// key when the token names none).
bool signedByAKeyOf(cjose_jws_t* jws, const std::string& jwks) {
  cjose_err error{};
  const char* kid = cjose_header_get(cjose_jws_get_protected(jws), CJOSE_HDR_KID, &error);
  // Text that is not a key set gives an empty array, so no key matches and the signature counts as
  // not verified.
  const QJsonArray keys = QJsonDocument::fromJson(QByteArray::fromStdString(jwks)).object().value("keys").toArray();
  for (const QJsonValue& key : keys) {
    // For a token with id "b" and a set of keys "a" and "b", only "b" is tried. A key without an
    // id is passed over when the token names one.
    if (kid != nullptr && key.toObject().value("kid").toString().toStdString() != kid) continue;
    const QByteArray json = QJsonDocument(key.toObject()).toJson(QJsonDocument::Compact);
    const std::unique_ptr<cjose_jwk_t, ReleaseJwk> jwk(cjose_jwk_import(json.constData(), json.size(), &error));
    // A key that cjose cannot import is skipped, so one of an unsupported type does not spoil the
    // rest of the set.
    if (jwk && cjose_jws_verify(jws, jwk.get(), &error)) return true;
  }
  return false;
}

bool namesAudience(const QJsonValue& audience, const std::string& clientId) {
  const QString wanted = QString::fromStdString(clientId);
  if (audience.isString()) return audience.toString() == wanted;
  // The audience may also be a list: ["tempello","other"] is accepted for the client "tempello". A
  // missing claim becomes an empty array and is refused.
  return audience.toArray().contains(wanted);
}

}  // namespace

std::variant<SignedInUser, std::string> verifyIdToken(const std::string& token, const std::string& jwks,
                                                       const TokenExpectations& expected) {
  cjose_err error{};
  const std::unique_ptr<cjose_jws_t, ReleaseJws> jws(cjose_jws_import(token.data(), token.size(), &error));
  if (!jws) return std::string("the ID token is not a signed token");
  const char* algorithm = cjose_header_get(cjose_jws_get_protected(jws.get()), CJOSE_HDR_ALG, &error);
  if (algorithm == nullptr || std::string(algorithm) == "none") return std::string("the ID token is not signed");
  if (!signedByAKeyOf(jws.get(), jwks)) return std::string("the ID token's signature does not verify");

  std::uint8_t* plaintext = nullptr;
  std::size_t size = 0;
  // The buffer belongs to the token object and must not be freed here; QByteArray takes a copy.
  // Content that is not a JSON object gives empty claims, which fail at the issuer.
  if (!cjose_jws_get_plaintext(jws.get(), &plaintext, &size, &error)) return std::string("the ID token has no claims");
  const QJsonObject claims =
      QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(plaintext), static_cast<qsizetype>(size)))
          .object();
  if (claims.value("iss").toString().toStdString() != expected.issuer) {
    return std::string("the ID token is from another issuer");
  }
  if (!namesAudience(claims.value("aud"), expected.audience)) return std::string("the ID token is for another client");
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(expected.now.time_since_epoch());
  // With an expiry of 1000 and a leeway of 60 seconds, the token is good up to 1060 and refused
  // from 1061. One without a numeric expiry counts as expired.
  if (!claims.value("exp").isDouble() || claims.value("exp").toDouble() + expected.leeway.count() < now.count()) {
    return std::string("the ID token has expired");
  }
  // No expected nonce means no check. An empty one is refused, because a missing claim also reads
  // as empty and would match it.
  if (expected.nonce && (expected.nonce->empty() || claims.value("nonce").toString().toStdString() != *expected.nonce)) {
    return std::string("the ID token answers another sign-in request (nonce)");
  }
  SignedInUser user = SignedInUser::fromClaims(claims);
  if (user.userId.empty()) return std::string("the ID token names no user");
  return user;
}

SignedInUser SignedInUser::fromClaims(const QJsonObject& claims) {
  // A claim that is missing or not a string gives an empty string, so a numeric "sub" ends as a
  // token that names no user.
  const auto text = [&claims](const char* name) { return claims.value(name).toString().toStdString(); };
  return SignedInUser{text("sub"), text("given_name"), text("family_name"), text("email")};
}

}  // namespace tempello::account
