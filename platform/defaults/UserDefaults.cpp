#include "platform/defaults/UserDefaults.h"

#include "platform/base/Paths.h"

namespace tempello {

UserDefaults& UserDefaults::standard() {
  static UserDefaults defaults(QString::fromStdString((paths::config() / "preferences.ini").string()));
  return defaults;
}

UserDefaults::UserDefaults(const QString& iniFile)
    : settings_(std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {}

bool UserDefaults::boolForKey(const char* key) const {
  std::lock_guard lock(mutex_);
  settings_->sync();  // another process may have changed it
  return settings_->value(key, false).toBool();
}

int UserDefaults::integerForKey(const char* key) const {
  std::lock_guard lock(mutex_);
  settings_->sync();
  return settings_->value(key, 0).toInt();
}

void UserDefaults::setBool(bool value, const char* key) {
  std::lock_guard lock(mutex_);
  settings_->setValue(key, value);
  settings_->sync();
}

void UserDefaults::setInteger(int value, const char* key) {
  std::lock_guard lock(mutex_);
  settings_->setValue(key, value);
  settings_->sync();
}

}  // namespace tempello
