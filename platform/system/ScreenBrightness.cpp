#include "platform/system/ScreenBrightness.h"

#include "platform/base/Log.h"

#include <QDBusMessage>
#include <algorithm>
#include <string>

namespace tempello::system {

ScreenBrightness& ScreenBrightness::shared() {
  static ScreenBrightness brightness(kBacklightRoot, ServiceBus::over(QDBusConnection::systemBus()));
  return brightness;
}

ScreenBrightness::ScreenBrightness(const std::filesystem::path& backlightRoot, std::unique_ptr<ServiceBus> systemBus)
    : systemBus_(std::move(systemBus)), backlight_(Backlight::find(backlightRoot)) {
  if (backlight_) remembered_ = backlight_->fraction().value_or(remembered_);
}

double ScreenBrightness::brightness() const {
  // Read afresh: the user may have changed the backlight since the last change here.
  if (backlight_) return backlight_->fraction().value_or(remembered_);
  return remembered_;
}

void ScreenBrightness::setBrightness(double value) {
  ++changeCount_;
  value = std::clamp(value, 0.0, 1.0);
  if (backlight_) {
    const std::uint32_t level = backlight_->levelFor(value);
    if (!setThroughLogind(level) && !backlight_->writeLevel(level)) {
      logLine("Screen brightness: backlight " + backlight_->name() + " refused level " + std::to_string(level));
      return;
    }
  }
  remembered_ = value;
}

bool ScreenBrightness::setThroughLogind(std::uint32_t level) const {
  // "auto" names the session of the calling process; logind refuses callers
  // outside an active session, and then the device file is the way left.
  auto call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"),
                                             QStringLiteral("/org/freedesktop/login1/session/auto"),
                                             QStringLiteral("org.freedesktop.login1.Session"),
                                             QStringLiteral("SetBrightness"));
  call << QStringLiteral("backlight") << QString::fromStdString(backlight_->name()) << level;
  return systemBus_->call(call).type() == QDBusMessage::ReplyMessage;
}

}  // namespace tempello::system
