#pragma once

#include <QSettings>
#include <QString>
#include <memory>
#include <mutex>

namespace tempello {

// The preferences the user changes outside the camera screen, kept in an INI file
// below paths::config(). Values are written when the user changes them and read
// when needed; nothing is cached. Safe to use from any thread. A key never written reads as false or 0.
class UserDefaults {
 public:
  // Preference keys.
  static constexpr const char* kThreshold = "threshold";      // Int 0..3: capture speed of motion blur
  static constexpr const char* kBackupOn = "backupOn";        // Bool: keep a copy of every movie
  static constexpr const char* kSaveEnergyOn = "saveEnergyOn";  // Bool: dim the screen while capturing

  // Capture speeds stored under kThreshold: 0 "Unlimited" to 3 "Normal".
  static constexpr int kCaptureSpeedCount = 4;

  static UserDefaults& standard();
  explicit UserDefaults(const QString& iniFile);

  bool boolForKey(const char* key) const;
  int integerForKey(const char* key) const;
  void setBool(bool value, const char* key);
  void setInteger(int value, const char* key);
  // Empty when the key was never written. A value written by hand with
  // commas, unquoted, reads whole, its parts joined by ", ".
  QString stringForKey(const char* key) const;

  // The capture speed under kThreshold. Only 0..3 is ever stored; anything else
  // found there (another number, text) reads as 0, so every reader gets a valid speed.
  int captureSpeed() const;
  // Stores `speed`; a speed outside 0..3 is refused (false) and nothing is written.
  bool setCaptureSpeed(int speed);

 private:
  mutable std::mutex mutex_;  // QSettings is not safe to share between threads
  std::unique_ptr<QSettings> settings_;
};

}  // namespace tempello
