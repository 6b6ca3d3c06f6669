#pragma once

#include <QUrl>

#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace tempello::account {

// Where the account lives: the OpenID Connect provider the user signs in with
// and the database server that keeps the records. Read from account.ini in
// the configuration folder:
//
//   [provider]
//   issuer=https://id.example.org        ; its discovery document lies below
//   clientId=tempello
//   [database]
//   url=https://db.example.org           ; a CouchDB server
//   user=tempello
//   password=...                         ; the file must then be private (mode 600)
// HTTPS, or plain HTTP to this machine only (127.0.0.1, localhost, ::1): the
// rule for every address the account talks to, configured or discovered, so
// that tokens and the database's password never cross a network in the clear.
bool isSafeWebAddress(const QUrl& url);

struct AccountSettings {
  QUrl issuer;
  std::string clientId;
  QUrl database;
  std::string databaseUser;
  std::string databasePassword;

  // The settings, none when no account service is configured (no issuer or
  // client id), or what is wrong with the file for the user to mend.
  static std::variant<std::monostate, AccountSettings, std::string> read(const std::filesystem::path& file);
  static std::filesystem::path standardFile();
};

}  // namespace tempello::account
