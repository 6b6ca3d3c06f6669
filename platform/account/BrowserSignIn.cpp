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

BrowserSignIn::BrowserSignIn(AccountServer& server, Purpose purpose, std::function<bool(const QUrl&)> openBrowser,
                             std::function<void(Outcome)> done)
    : server_(server), purpose_(purpose), openBrowser_(std::move(openBrowser)), done_(std::move(done)) {}

BrowserSignIn::~BrowserSignIn() = default;

void BrowserSignIn::start() {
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
  redirect_ = std::make_unique<LoopbackRedirect>(request_.state, [this, provider](LoopbackRedirect::Answer answer) {
    if (auto* refused = std::get_if<LoopbackRedirect::Refused>(&answer)) {
      if (refused->reason == "access_denied") return finish({Outcome::Kind::cancelled, {}});
      return finish({Outcome::Kind::notAuthorised, "The provider refused the sign-in (" + refused->reason + ")"});
    }
    redeem(provider, std::get<LoopbackRedirect::Code>(answer).code);
  });
  if (!redirect_->isListening()) return finish({Outcome::Kind::notAuthorised, "No loopback port for the sign-in's answer"});
  const QUrl address = request_.url(provider.authorization, server_.settings().clientId, redirect_->redirectUri(),
                                    purpose_ == Purpose::signIn);
  if (!openBrowser_(address)) finish({Outcome::Kind::notAuthorised, "No browser opened the sign-in page"});
}

void BrowserSignIn::redeem(const ProviderEndpoints& provider, const std::string& code) {
  const QPointer<BrowserSignIn> self(this);
  const QUrl redirectUri = redirect_->redirectUri();
  server_.exchangeCode(provider, code, redirectUri, request_.codeVerifier,
                       [self, provider](std::variant<std::string, Failure> token) {
    if (!self) return;
    if (auto* failure = std::get_if<Failure>(&token)) {
      return self->finish({Outcome::Kind::notVerified, failure->reason});
    }
    self->server_.fetchKeys(provider, [self, token = std::get<std::string>(token)](auto keys) {
      if (!self) return;
      if (auto* failure = std::get_if<Failure>(&keys)) {
        return self->finish({Outcome::Kind::notVerified, failure->reason});
      }
      const AccountSettings& settings = self->server_.settings();
      TokenExpectations expected{.issuer = settings.issuer.toString().toStdString(), .audience = settings.clientId};
      if (self->purpose_ == Purpose::signIn) expected.nonce = requestNonce(self->request_.rawNonce);
      auto user = verifyIdToken(token, std::get<std::string>(keys), expected);
      if (auto* why = std::get_if<std::string>(&user)) return self->finish({Outcome::Kind::notVerified, *why});
      self->server_.writeRecord(collectionOf(self->purpose_), std::get<SignedInUser>(user),
                                [self](std::optional<Failure> failure) {
                                  if (!self) return;
                                  if (failure) return self->finish({Outcome::Kind::notWritten, failure->reason});
                                  self->finish({Outcome::Kind::written, {}});
                                });
    });
  });
}

void BrowserSignIn::finish(Outcome outcome) {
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
  if (done_) done_(std::move(outcome));
}

}  // namespace tempello::account
