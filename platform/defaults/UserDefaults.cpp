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

QString UserDefaults::stringForKey(const char* key) const {
  std::lock_guard lock(mutex_);
  settings_->sync();
  // An INI line written by hand with a comma in its value, unquoted, reads as a list.
  const QVariant value = settings_->value(key);
  if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(QStringLiteral(", "));
  return value.toString();
}

int UserDefaults::captureSpeed() const {
  std::lock_guard lock(mutex_);
  settings_->sync();
  bool isNumber = false;
  const int speed = settings_->value(kThreshold, 0).toInt(&isNumber);
  return isNumber && speed >= 0 && speed < kCaptureSpeedCount ? speed : 0;
}

bool UserDefaults::setCaptureSpeed(int speed) {
  if (speed < 0 || speed >= kCaptureSpeedCount) return false;
  setInteger(speed, kThreshold);
  return true;
}

}  // namespace tempello
