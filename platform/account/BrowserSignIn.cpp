/*
 * Runs one sign-in as a chain of asynchronous steps: discovery, the browser, the code exchange,
 * the check of the token, the profile and the record. Each step starts the next from its callback,
 * and a failure in one leads to finish, which reports the outcome. The request's secrets are drawn
 * when the object is made and shared by the steps, so one object serves one sign-in.
 */
#include "platform/account/BrowserSignIn.h"

#include "platform/account/Nonce.h"
#include "platform/base/Log.h"

#include <QPointer>

namespace tempello::account {

namespace {

const char* collectionOf(BrowserSignIn::Purpose purpose) {
  return purpose == BrowserSignIn::Purpose::signIn ? "users" : "delete";
}

}  // namespace

// The server is borrowed and must outlive the sign-in. `openBrowser` is called without a test and
// must not be empty, while `done` may be.
BrowserSignIn::BrowserSignIn(AccountServer& server, Purpose purpose, std::function<bool(const QUrl&)> openBrowser,
                             std::function<void(Outcome)> done)
    : server_(server), purpose_(purpose), openBrowser_(std::move(openBrowser)), done_(std::move(done)) {}

BrowserSignIn::~BrowserSignIn() = default;

void BrowserSignIn::start() {
  // The server's calls cannot be taken back, so an answer may come after this object is gone. The
  // QPointer is null by then and the callback does nothing; the later steps guard themselves the
  // same way.
  const QPointer<BrowserSignIn> self(this);
  server_.discover([self](std::variant<ProviderEndpoints, Failure> answer) {
    if (!self) return;
    if (auto* failure = std::get_if<Failure>(&answer)) {
      return self->finish({Outcome::Kind::notAuthorised, failure->reason});
    }
    self->requestInBrowser(std::get<ProviderEndpoints>(answer));
  });
}

void BrowserSignIn::requestInBrowser(const ProviderEndpoints& provider) {
  // The listener has to exist before the address is built, because its own redirect address goes
  // into the request. It is kept after the answer too, since redeem sends the same address again.
  redirect_ = std::make_unique<LoopbackRedirect>(request_.state, [this, provider](LoopbackRedirect::Answer answer) {
    if (std::holds_alternative<LoopbackRedirect::TimedOut>(answer)) {
      return finish({Outcome::Kind::notAuthorised, "The sign-in was not completed in the browser"});
    }
    if (auto* refused = std::get_if<LoopbackRedirect::Refused>(&answer)) {
      // OAuth's code for a user who said no, which is no failure and so carries no reason. Another
      // code, such as "server_error", is reported with its text.
      if (refused->reason == "access_denied") return finish({Outcome::Kind::cancelled, {}});
      return finish({Outcome::Kind::notAuthorised, "The provider refused the sign-in (" + refused->reason + ")"});
    }
    redeem(provider, std::get<LoopbackRedirect::Code>(answer).code);
  });
  if (!redirect_->isListening()) return finish({Outcome::Kind::notAuthorised, "No loopback port for the sign-in's answer"});
  // The nonce is sent only for Purpose::signIn, and verify expects one in the same case only. The
  // two must change together, or sign-ins fail on the nonce.
  const QUrl address = request_.url(provider.authorization, server_.settings().clientId, redirect_->redirectUri(),
                                    purpose_ == Purpose::signIn);
  if (!openBrowser_(address)) finish({Outcome::Kind::notAuthorised, "No browser opened the sign-in page"});
}

void BrowserSignIn::redeem(const ProviderEndpoints& provider, const std::string& code) {
  const QPointer<BrowserSignIn> self(this);
  server_.exchangeCode(provider, code, redirect_->redirectUri(), request_.codeVerifier,
                       [self, provider](std::variant<Tokens, Failure> tokens) {
    if (!self) return;
    if (auto* failure = std::get_if<Failure>(&tokens)) {
      // The user has finished the browser step by now, so failures from here on use kinds for
      // which Outcome::authorised() is true.
      return self->finish({Outcome::Kind::notVerified, failure->reason});
    }
    self->verify(provider, std::get<Tokens>(std::move(tokens)));
  });
}

void BrowserSignIn::verify(const ProviderEndpoints& provider, Tokens tokens) {
  const QPointer<BrowserSignIn> self(this);
  server_.fetchKeys(provider, [self, provider, tokens = std::move(tokens)](std::variant<std::string, Failure> keys) {
    if (!self) return;
    if (auto* failure = std::get_if<Failure>(&keys)) {
      return self->finish({Outcome::Kind::notVerified, failure->reason});
    }
    const AccountSettings& settings = self->server_.settings();
    // The issuer is compared as text with the token's claim. The time and the leeway are not set
    // here and keep their defaults.
    TokenExpectations expected{.issuer = settings.issuer.toString().toStdString(), .audience = settings.clientId};
    // The raw nonce never left this object; the token repeats the derived value that the request
    // carried, so that value is derived again here.
    if (self->purpose_ == Purpose::signIn) expected.nonce = requestNonce(self->request_.rawNonce);
    auto user = verifyIdToken(tokens.idToken, std::get<std::string>(keys), expected);
    if (auto* why = std::get_if<std::string>(&user)) return self->finish({Outcome::Kind::notVerified, *why});
    self->completeProfile(provider, tokens.accessToken, std::get<SignedInUser>(std::move(user)));
  });
}

void BrowserSignIn::completeProfile(const ProviderEndpoints& provider, const std::string& accessToken,
                                    SignedInUser user) {
  const bool complete = !user.givenName.empty() && !user.familyName.empty() && !user.email.empty();
  // Without a userinfo address or an access token the gaps cannot be filled, and the record is
  // written with them.
  if (complete || provider.userInfo.isEmpty() || accessToken.empty()) return write(std::move(user));
  const QPointer<BrowserSignIn> self(this);
  server_.fetchUserInfo(provider, accessToken, [self, user](std::variant<SignedInUser, Failure> answer) mutable {
    if (!self) return;
    // Once the request is made, its failure ends the sign-in with nothing written, even though the
    // token itself verified.
    if (auto* failure = std::get_if<Failure>(&answer)) {
      return self->finish({Outcome::Kind::notVerified, failure->reason});
    }
    const SignedInUser& claims = std::get<SignedInUser>(answer);
    // Claims of another user than the token's must not be mixed in.
    if (claims.userId != user.userId) {
      return self->finish({Outcome::Kind::notVerified, "The provider's user information names another user"});
    }
    for (auto field : {&SignedInUser::givenName, &SignedInUser::familyName, &SignedInUser::email}) {
      // What the signed token says wins. If it has an e-mail but no names, the names come from
      // userinfo and the e-mail stays the token's.
      if ((user.*field).empty()) user.*field = claims.*field;
    }
    self->write(std::move(user));
  });
}

void BrowserSignIn::write(const SignedInUser& user) {
  const QPointer<BrowserSignIn> self(this);
  // Dropping the sign-in after this call silences the outcome but does not recall the record
  // already on its way.
  server_.writeRecord(collectionOf(purpose_), user, [self](std::optional<Failure> failure) {
    if (!self) return;
    if (failure) return self->finish({Outcome::Kind::notWritten, failure->reason});
    self->finish({Outcome::Kind::written, {}});
  });
}

void BrowserSignIn::finish(Outcome outcome) {
  // The first outcome stands: a listener that times out after the browser failed to open is
  // neither logged nor told.
  if (std::exchange(finished_, true)) return;
  const std::string what = purpose_ == Purpose::signIn ? "sign-in" : "deletion request";
  switch (outcome.kind) {
    case Outcome::Kind::written:
      logLine("Account: the " + what + " is recorded");
      break;
    case Outcome::Kind::cancelled:
      logLine("Account: the " + what + " was cancelled in the browser");
      break;
    case Outcome::Kind::notAuthorised:
    case Outcome::Kind::notVerified:
    case Outcome::Kind::notWritten:
      logLine("Account: the " + what + " failed: " + outcome.reason);
      break;
  }
  // Told from the event loop, so that `done` may drop this sign-in; a sign-in
  // dropped before then tells nothing.
  if (done_) {
    // With `this` as its context, Qt discards the queued call when the sign-in is destroyed first.
    // The callback moves into the call, so it stays alive even while it deletes this object.
    QMetaObject::invokeMethod(
        this, [done = std::exchange(done_, nullptr), outcome = std::move(outcome)] { done(outcome); },
        Qt::QueuedConnection);
  }
}

}  // namespace tempello::account
