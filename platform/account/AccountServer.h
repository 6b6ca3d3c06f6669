#pragma once

#include "platform/account/AccountSettings.h"
#include "platform/account/IdToken.h"

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QUrl>

#include <functional>
#include <string>
#include <variant>

namespace tempello::account {

// The provider's addresses, from its discovery document.
struct ProviderEndpoints {
  QUrl authorization;
  QUrl token;
  QUrl keys;      // its published signing keys (JWKS)
  QUrl userInfo;  // empty when the provider offers none
};

// What the code exchange gives.
struct Tokens {
  std::string idToken;
  std::string accessToken;  // empty when none was issued
};

struct Failure {
  std::string reason;  // says what failed, never a token, code or personal field
};

// The endpoints a discovery document names for `issuer`, or why they cannot
// be used: the document speaks for another issuer, lacks an endpoint, or
// names one that is not a safe address (isSafeWebAddress).
std::variant<ProviderEndpoints, Failure> endpointsFrom(const QJsonObject& document, const QUrl& issuer);

// The account's two servers over HTTP: the OpenID Connect provider and the
// database. Every call answers once, on the main thread, with the result or
// a Failure. Error policy: values.
class AccountServer {
 public:
  AccountServer(AccountSettings settings, QNetworkAccessManager& network);

  void discover(std::function<void(std::variant<ProviderEndpoints, Failure>)> done);
  // Trades the redirect's code for the tokens (with the PKCE verifier).
  void exchangeCode(const ProviderEndpoints& provider, const std::string& code, const QUrl& redirectUri,
                    const std::string& codeVerifier, std::function<void(std::variant<Tokens, Failure>)> done);
  // The provider's signing keys, as a JWKS document.
  void fetchKeys(const ProviderEndpoints& provider, std::function<void(std::variant<std::string, Failure>)> done);
  // The user's claims from the provider's userinfo endpoint, for providers
  // that keep the name and e-mail out of the ID token. The caller checks
  // that the user is the token's.
  void fetchUserInfo(const ProviderEndpoints& provider, const std::string& accessToken,
                     std::function<void(std::variant<SignedInUser, Failure>)> done);
  // Writes one record of the user ("userId", "firstName", "lastName",
  // "email") under `collection` ("users" or "delete") with a key the database
  // makes, in one request: a record is never half written.
  void writeRecord(const std::string& collection, const SignedInUser& user,
                   std::function<void(std::optional<Failure>)> done);

  const AccountSettings& settings() const { return settings_; }

 private:
  const AccountSettings settings_;
  QNetworkAccessManager& network_;
};

}  // namespace tempello::account
