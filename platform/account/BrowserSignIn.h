#pragma once

#include "platform/account/AccountServer.h"
#include "platform/account/AuthorizationRequest.h"
#include "platform/account/LoopbackRedirect.h"

#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tempello::account {

// One sign-in with the provider in the user's browser, from the request to a
// verified ID token (its name and e-mail completed from the provider's
// userinfo when the token leaves them out), and the account's record written:
// the user record of a sign-in, or the deletion request of a
// re-authorisation. Nothing is written unless the token verifies. The console
// hears the outcome only, never a token, code, nonce, name or e-mail. Main
// thread.
class BrowserSignIn : public QObject {
  Q_OBJECT

 public:
  enum class Purpose {
    signIn,    // with a nonce; writes "users"
    deletion,  // a re-authorisation without nonce; writes "delete"
  };
  struct Outcome {
    enum class Kind {
      written,        // the token verified and the record is written
      cancelled,      // the user cancelled in the browser
      notAuthorised,  // the browser step did not end in an authorisation
      notVerified,    // authorised, but the token could not be redeemed or did not verify: nothing written
      notWritten,     // verified, but the database did not take the record
    };
    Kind kind = Kind::notAuthorised;
    std::string reason;  // for the failures: what failed, free of personal data

    // The user finished the browser step: the provider authorised the request.
    bool authorised() const { return kind == Kind::written || kind == Kind::notVerified || kind == Kind::notWritten; }
  };

  // `openBrowser` is given the address to show the user, false when nothing
  // could show it; `done` hears the outcome once, from the event loop, and
  // may drop the sign-in.
  BrowserSignIn(AccountServer& server, Purpose purpose, std::function<bool(const QUrl&)> openBrowser,
                std::function<void(Outcome)> done);
  ~BrowserSignIn() override;

  void start();

 private:
  void requestInBrowser(const ProviderEndpoints& provider);
  void redeem(const ProviderEndpoints& provider, const std::string& code);
  void verify(const ProviderEndpoints& provider, Tokens tokens);
  // The name and e-mail the ID token left out, from the provider's userinfo.
  void completeProfile(const ProviderEndpoints& provider, const std::string& accessToken, SignedInUser user);
  void write(const SignedInUser& user);
  void finish(Outcome outcome);

  AccountServer& server_;
  const Purpose purpose_;
  std::function<bool(const QUrl&)> openBrowser_;
  std::function<void(Outcome)> done_;
  const AuthorizationRequest request_ = AuthorizationRequest::fresh();
  std::unique_ptr<LoopbackRedirect> redirect_;
  bool finished_ = false;
};

}  // namespace tempello::account
