#include "platform/account/AccountClient.h"

#include <QCoreApplication>

namespace tempello::account {

AccountClient::AccountClient(Configuration configuration, std::function<bool(const QUrl&)> openBrowser)
    : openBrowser_(std::move(openBrowser)) {
  if (auto* settings = std::get_if<AccountSettings>(&configuration)) {
    server_.emplace(std::move(*settings), network_);
  } else if (auto* problem = std::get_if<std::string>(&configuration)) {
    unavailable_ = QString::fromStdString(*problem);
  } else {
    unavailable_ = QCoreApplication::translate(
                       "AccountClient",
                       "No account service is configured. Set provider/issuer and provider/clientId in %1.")
                       .arg(QString::fromStdString(AccountSettings::standardFile().string()));
  }
}

AccountClient::Configuration AccountClient::standardConfiguration() {
  return AccountSettings::read(AccountSettings::standardFile());
}

std::unique_ptr<BrowserSignIn> AccountClient::signIn(BrowserSignIn::Purpose purpose,
                                                     std::function<void(BrowserSignIn::Outcome)> done) {
  if (!server_) return nullptr;
  return std::make_unique<BrowserSignIn>(*server_, purpose, openBrowser_, std::move(done));
}

}  // namespace tempello::account
