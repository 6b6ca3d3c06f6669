/*
 * Turns the wish to keep the screen awake into Inhibit and UnInhibit calls on the screen saver
 * service. Calls go out only when the wish changes. The cookie from the Inhibit reply links the
 * two: release() hands it back to end that inhibition, and the destructor takes the same path.
 */
#include "platform/system/IdleInhibitor.h"

#include "platform/base/Log.h"

#include <QDBusMessage>

namespace tempello::system {
namespace {

QDBusMessage screenSaverCall(const QString& method) {
  return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                        QStringLiteral("/org/freedesktop/ScreenSaver"),
                                        QStringLiteral("org.freedesktop.ScreenSaver"), method);
}

}  // namespace

IdleInhibitor& IdleInhibitor::shared() {
  static IdleInhibitor inhibitor(ServiceBus::over(QDBusConnection::sessionBus()));
  return inhibitor;
}

IdleInhibitor::IdleInhibitor(std::unique_ptr<ServiceBus> sessionBus) : sessionBus_(std::move(sessionBus)) {}

IdleInhibitor::~IdleInhibitor() { release(); }

void IdleInhibitor::setIdleTimerDisabled(bool disabled) {
  if (disabled == disabled_) return;
  // The flag records the wish, not the outcome: after a failed Inhibit it stays true, and asking
  // for true again sends nothing until false has been set in between.
  disabled_ = disabled;
  if (disabled) {
    inhibit();
  } else {
    release();
  }
}

void IdleInhibitor::inhibit() {
  auto call = screenSaverCall(QStringLiteral("Inhibit"));
  call << QStringLiteral("Tempello") << QStringLiteral("Capturing a time-lapse");
  const QDBusMessage reply = sessionBus_->call(call);
  if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
    cookie_ = reply.arguments().constFirst().toUInt();
  } else {
    logLine("Idle timer: the screen saver cannot be held off: " + reply.errorMessage().toStdString());
  }
}

void IdleInhibitor::release() {
  // No cookie means no inhibition is held, as after a failed Inhibit or an earlier release, so
  // there is nothing to give back.
  if (!cookie_) return;
  auto call = screenSaverCall(QStringLiteral("UnInhibit"));
  call << *cookie_;
  // Nothing to wait for: the service also drops the inhibition when this program's connection ends.
  sessionBus_->send(call);
  cookie_.reset();
}

}  // namespace tempello::system
