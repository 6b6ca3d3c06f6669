#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <variant>

class QJsonObject;

namespace tempello::account {

// The user an ID token names, from its claims; empty texts for claims the
// provider left out.
struct SignedInUser {
  std::string userId;  // "sub"
  std::string givenName;
  std::string familyName;
  std::string email;

  // From OpenID Connect's claims "sub", "given_name", "family_name" and "email".
  static SignedInUser fromClaims(const QJsonObject& claims);
};

// What a token must show to count as a signed-in session.
struct TokenExpectations {
  std::string issuer;    // the provider's, as its discovery document says
  std::string audience;  // this application's client id
  // The request nonce the sign-in was made with; none for a request made
  // without one (a re-authorisation), whose token is not asked for one.
  std::optional<std::string> nonce;
  std::chrono::system_clock::time_point now = std::chrono::system_clock::now();
  std::chrono::seconds leeway{60};  // clocks a little apart still agree
};

// Checks an OpenID Connect ID token: its signature against one of the
// provider's published keys (a JWKS document; "none" and unknown keys are
// refused), then issuer, audience, expiry and nonce. Gives the user, or why
// the token was refused: the check that failed, never anything the token
// holds, so the reason may be logged.
std::variant<SignedInUser, std::string> verifyIdToken(const std::string& token, const std::string& jwks,
                                                       const TokenExpectations& expected);

}  // namespace tempello::account
