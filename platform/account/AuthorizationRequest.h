#pragma once

#include <QUrl>

#include <string>

namespace tempello::account {

// One OpenID Connect sign-in in a browser, the way a native application makes
// it: the authorization code flow with PKCE, a fresh state and the request
// nonce, answered at a loopback redirect address.
struct AuthorizationRequest {
  std::string state;         // checked on the redirect: it names this request
  std::string codeVerifier;  // kept here, sent only with the code exchange
  std::string rawNonce;      // kept here; its SHA-256 goes in the request

  // A request with fresh secrets (the system's random source).
  static AuthorizationRequest fresh();
  // The address to open in the user's browser: `authorizationEndpoint` from
  // the provider's discovery document with the parameters of the flow,
  // scopes "openid profile email"; the request nonce only `withNonce` (a
  // re-authorisation is made without one).
  QUrl url(const QUrl& authorizationEndpoint, const std::string& clientId, const QUrl& redirectUri,
           bool withNonce = true) const;
};

// PKCE's S256 challenge: the base64url (unpadded) SHA-256 of the verifier.
std::string codeChallenge(const std::string& codeVerifier);

}  // namespace tempello::account
