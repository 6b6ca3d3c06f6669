/*
 * Reads account.ini into AccountSettings and decides which addresses the account may talk to. The
 * result of read has three forms: nothing configured, usable settings, or a sentence for the user.
 * isSafeWebAddress is applied here to the configured addresses and again by endpointsFrom to the
 * discovered ones.
 */
#include "platform/account/AccountSettings.h"

#include "platform/base/Paths.h"

#include <QSettings>

namespace tempello::account {

namespace {

bool readableByOthers(const std::filesystem::path& file) {
  std::error_code error;
  const std::filesystem::perms perms = std::filesystem::status(file, error).permissions();
  using std::filesystem::perms;
  // Either read bit is enough: mode 640 counts as readable by others, 600 does not.
  return !error && (perms & (perms::group_read | perms::others_read)) != perms::none;
}

}  // namespace

bool isSafeWebAddress(const QUrl& url) {
  if (!url.isValid() || url.host().isEmpty()) return false;
  if (url.scheme() == QLatin1String("https")) return true;
  const QString host = url.host();
  return url.scheme() == QLatin1String("http") && (host == "127.0.0.1" || host == "localhost" || host == "::1");
}

std::filesystem::path AccountSettings::standardFile() { return paths::config() / "account.ini"; }

std::variant<std::monostate, AccountSettings, std::string> AccountSettings::read(const std::filesystem::path& file) {
  // Tested first because QSettings reports no error for a file that does not exist.
  if (!std::filesystem::exists(file)) return std::monostate();
  QSettings ini(QString::fromStdString(file.string()), QSettings::IniFormat);
  if (ini.status() != QSettings::NoError) return file.string() + " cannot be read";
  AccountSettings settings{QUrl(ini.value("provider/issuer").toString()),
                           ini.value("provider/clientId").toString().toStdString(),
                           QUrl(ini.value("database/url").toString()),
                           ini.value("database/user").toString().toStdString(),
                           ini.value("database/password").toString().toStdString()};
  // Comes before the address checks, so a file without issuer or client id counts as not
  // configured whatever else it holds. Once both are set, a missing database/url is an error.
  if (settings.issuer.isEmpty() || settings.clientId.empty()) return std::monostate();
  if (!isSafeWebAddress(settings.issuer)) return "provider/issuer in " + file.string() + " is not an https:// address";
  if (!isSafeWebAddress(settings.database)) return "database/url in " + file.string() + " is not an https:// address";
  if (!settings.databasePassword.empty() && readableByOthers(file)) {
    return file.string() + " holds the database password but others can read it: chmod 600 " + file.string();
  }
  return settings;
}

}  // namespace tempello::account
