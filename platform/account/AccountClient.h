#pragma once

#include "platform/account/AccountSettings.h"
#include "platform/account/BrowserSignIn.h"

#include <QNetworkAccessManager>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace tempello::account {

// The account service as the run configures it at launch: the provider and
// the database of account.ini, or why there is none. The screens and the
// command line start their sign-ins here. Main thread.
class AccountClient {
 public:
  using Configuration = std::variant<std::monostate, AccountSettings, std::string>;

  // `openBrowser` shows the user the provider's sign-in page; false when it could not.
  AccountClient(Configuration configuration, std::function<bool(const QUrl&)> openBrowser);
  // The standard account.ini.
  static Configuration standardConfiguration();

  bool configured() const { return server_.has_value(); }
  // For the user when no sign-in can start: no service is configured, or
  // what is wrong with account.ini; empty when configured.
  const QString& unavailableReason() const { return unavailable_; }

  // A sign-in not yet started (start() it), or none when not configured.
  // Dropping it abandons the sign-in: its loopback listener closes.
  std::unique_ptr<BrowserSignIn> signIn(BrowserSignIn::Purpose purpose,
                                        std::function<void(BrowserSignIn::Outcome)> done);

 private:
  QNetworkAccessManager network_;
  std::optional<AccountServer> server_;
  QString unavailable_;
  std::function<bool(const QUrl&)> openBrowser_;
};

}  // namespace tempello::account
