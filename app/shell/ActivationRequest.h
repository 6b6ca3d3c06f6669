#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace tempello::shell {

// What a start hands to the running instance with its request to come to the
// front: the startup notification its launcher gave it, with which the window
// system lets the running window take the focus the user asked for.
struct ActivationRequest {
  QString startupId;        // X11 startup notification: DESKTOP_STARTUP_ID
  QString activationToken;  // Wayland xdg-activation token: XDG_ACTIVATION_TOKEN

  bool operator==(const ActivationRequest&) const = default;

  // What this process was started with. Read it before the QGuiApplication is
  // made: on X11 Qt takes DESKTOP_STARTUP_ID out of the environment.
  static ActivationRequest fromEnvironment();

  // As org.freedesktop.Application's platform data carries it: under
  // "desktop-startup-id" and "activation-token", each only when given.
  QVariantMap platformData() const;
  static ActivationRequest fromPlatformData(const QVariantMap& data);

  // As the runtime folder's socket carries it: one line, "activate", then
  // " desktop-startup-id=VALUE" and " activation-token=VALUE" for those given,
  // each value percent-encoded. Words it does not know are passed over; a line
  // that is not an activation gives none.
  QByteArray socketLine() const;
  static std::optional<ActivationRequest> fromSocketLine(const QByteArray& line);
};

}  // namespace tempello::shell
