#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QUrl>

#include <memory>
#include <string>
#include <vector>

namespace tempello::testing {

// The servers the account tests talk to, run with Node.js from tests/servers
// (scripts/setup-test-servers.sh installs them) on free loopback ports:
// an OpenID Connect provider (oidc-provider) with the native client
// "tempello-test" and the accounts "ada" (Ada Lovelace, ada@example.org) and
// "nobody" (no name, no e-mail), any password; and a CouchDB-style database
// server (pouchdb-server, in memory) whose databases "users" and "delete" only
// its admin may read or write.
//
// Errors are values: when a server does not start, ok() is false and error()
// says why. Main thread; both servers stop when this is destroyed.
class TestServers {
 public:
  // Where the provider puts the name and e-mail: in the ID token, as many
  // providers do, or only at its userinfo endpoint, as OpenID Connect's
  // strict reading has it.
  enum class ProfileClaims { inIdToken, atUserInfoOnly };

  // Starts both and waits (at most 20 s each) until they answer.
  explicit TestServers(ProfileClaims profileClaims = ProfileClaims::inIdToken);
  ~TestServers();
  TestServers(const TestServers&) = delete;
  TestServers& operator=(const TestServers&) = delete;

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  QUrl issuer() const;  // http://127.0.0.1:P
  std::string clientId() const { return "tempello-test"; }
  QUrl database() const;  // http://127.0.0.1:Q
  std::string databaseUser() const { return "tempello-admin"; }
  std::string databasePassword() const { return databasePassword_; }

  // The documents of a database (without design documents), read with the
  // admin's credentials; empty when they cannot be read.
  std::vector<QJsonObject> documents(const std::string& database) const;

 private:
  // Runs `node script arguments…` in tests/servers until it prints "ready".
  std::unique_ptr<QProcess> start(const QString& script, const QStringList& arguments);

  const std::string databasePassword_;
  quint16 providerPort_ = 0;
  quint16 databasePort_ = 0;
  std::unique_ptr<QProcess> provider_;
  std::unique_ptr<QProcess> database_;
  std::string error_;
};

// Plays the user's browser for a sign-in: opens `authorizationUrl`, signs in
// at the provider's sign-in page as `login`, consents if asked, follows the
// provider's redirects and finally requests the redirect address it is sent
// to (the application's loopback listener answers it). False, with why, when
// it did not end at the request's redirect_uri or that did not answer 2xx.
// `cancel`: the user cancels at the sign-in page, so the redirect carries
// error=access_denied.
bool signInWithBrowser(const QUrl& authorizationUrl, const std::string& login, bool cancel = false,
                       std::string* why = nullptr);

}  // namespace tempello::testing
