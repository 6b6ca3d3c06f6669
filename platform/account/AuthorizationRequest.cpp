#include "platform/account/AuthorizationRequest.h"

#include "platform/account/Nonce.h"

#include <QCryptographicHash>
#include <QUrlQuery>

#include <string_view>

namespace tempello::account {

namespace {

// PKCE's verifier takes 43 to 128 characters of letters, digits and "-._~";
// the nonce alphabet is among them.
constexpr int kVerifierLength = 64;
constexpr int kStateLength = 32;
constexpr int kNonceLength = 32;

}  // namespace

AuthorizationRequest AuthorizationRequest::fresh() {
  return {randomNonce(kStateLength), randomNonce(kVerifierLength), randomNonce(kNonceLength)};
}

std::string codeChallenge(const std::string& codeVerifier) {
  const QByteArray digest = QCryptographicHash::hash(QByteArray::fromStdString(codeVerifier), QCryptographicHash::Sha256);
  return digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString();
}

QUrl AuthorizationRequest::url(const QUrl& authorizationEndpoint, const std::string& clientId, const QUrl& redirectUri,
                               bool withNonce) const {
  QUrlQuery query(authorizationEndpoint);
  const std::pair<const char*, QString> parameters[] = {
      {"response_type", "code"},
      {"client_id", QString::fromStdString(clientId)},
      {"redirect_uri", redirectUri.toString()},
      {"scope", "openid profile email"},
      {"state", QString::fromStdString(state)},
      {"nonce", QString::fromStdString(requestNonce(rawNonce))},
      {"code_challenge", QString::fromStdString(codeChallenge(codeVerifier))},
      {"code_challenge_method", "S256"},
  };
  // Every value is made of characters a query carries as they are, but for
  // the scope's spaces, which QUrl encodes.
  for (const auto& [name, value] : parameters) {
    if (withNonce || std::string_view(name) != "nonce") query.addQueryItem(name, value);
  }
  QUrl url = authorizationEndpoint;
  url.setQuery(query);
  return url;
}

}  // namespace tempello::account
