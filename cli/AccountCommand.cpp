#include "cli/AccountCommand.h"

#include "cli/Usage.h"
#include "platform/account/AccountClient.h"

#include <QCoreApplication>
#include <QProcess>

#include <algorithm>
#include <clocale>
#include <iostream>
#include <unistd.h>

namespace tempello::cli {

const char* const kAccountUsage =
    "usage: tempello account sign-in [--no-browser]        sign in and record the account\n"
    "       tempello account delete [--no-browser] [--yes]  ask for the account's deletion\n"
    "\n"
    "Both sign in with the account's OpenID Connect provider in your browser (set in\n"
    "account.ini in the configuration folder: provider/issuer, provider/clientId,\n"
    "database/url, database/user, database/password). --no-browser prints the address to\n"
    "open instead. delete asks first on the terminal, unless --yes is given.\n"
    "Exit status: 0 recorded, 1 not recorded (the reason on standard error), 2 bad arguments.\n"
    "-h, --help prints this help.\n";

namespace {

int usageError(const std::string& message) { return cli::usageError("tempello account", message); }

bool confirmedOnTerminal() {
  std::cerr << "Do you wish to delete your account from our servers? [y/N] " << std::flush;
  std::string answer;
  std::getline(std::cin, answer);
  return answer == "y" || answer == "Y" || answer == "yes";
}

}  // namespace

std::vector<std::string> accountFlags(const std::string& action) {
  if (action == "delete") return {"--no-browser", "--yes", "--help", "-h"};
  return {"--no-browser", "--help", "-h"};
}

int runAccount(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return usageError("sign-in or delete?");
  const auto help = [](const std::string& word) { return word == "--help" || word == "-h"; };
  if (std::any_of(arguments.begin(), arguments.end(), help)) {
    std::cout << kAccountUsage;
    return 0;
  }
  const bool deleting = arguments[0] == "delete";
  if (!deleting && arguments[0] != "sign-in") return usageError(unknownWord("action", arguments[0], {"sign-in", "delete"}));
  bool noBrowser = false, yes = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == "--no-browser") {
      noBrowser = true;
    } else if (arguments[i] == "--yes" && deleting) {
      yes = true;
    } else {
      return usageError(unknownOption(arguments[i], accountFlags(arguments[0])));
    }
  }

  int argc = 1;
  char name[] = "tempello";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");  // Qt took the user's; numbers keep a point (see main)
  account::AccountClient client(account::AccountClient::standardConfiguration(), [noBrowser](const QUrl& address) {
    const QString text = address.toString(QUrl::FullyEncoded);
    // The browser is started with the address as its one argument, never through a shell.
    if (noBrowser || !QProcess::startDetached(QStringLiteral("xdg-open"), {text})) {
      std::cout << "Open this address in your browser to sign in:\n" << text.toStdString() << std::endl;
    } else {
      std::cerr << "Signing in in your browser..." << std::endl;
    }
    return true;
  });
  if (!client.configured()) {
    std::cerr << "tempello account: " << client.unavailableReason().toStdString() << std::endl;
    return 1;
  }
  if (deleting && !yes) {
    if (isatty(STDIN_FILENO) == 0) {
      std::cerr << "tempello account: nothing was asked (confirm with --yes when not on a terminal)" << std::endl;
      return 1;
    }
    if (!confirmedOnTerminal()) {
      std::cerr << "Nothing deleted." << std::endl;
      return 1;
    }
  }

  int status = 1;
  const auto signIn = client.signIn(
      deleting ? account::BrowserSignIn::Purpose::deletion : account::BrowserSignIn::Purpose::signIn,
      [&status](const account::BrowserSignIn::Outcome& outcome) {
        status = outcome.kind == account::BrowserSignIn::Outcome::Kind::written ? 0 : 1;
        QCoreApplication::quit();
      });
  signIn->start();
  app.exec();
  return status;
}

}  // namespace tempello::cli
