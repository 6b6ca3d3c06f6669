#pragma once

#include "app/shell/ActivationRequest.h"

class QWidget;

namespace tempello::shell {

// Brings `window` to the front (out of the task bar when minimised) for a later
// start, with the startup notification that start's launcher handed over, so
// that the window system gives it the focus rather than only flashing it:
//  - Wayland: the activation token (or a launcher's startup id, which some pass
//    in its place) goes into XDG_ACTIVATION_TOKEN, where the Qt Wayland plugin
//    takes the token for the xdg-activation request of QWindow::requestActivate
//    (the xdg-shell plugin of Qt 6.4 on Debian 12 reads it; a plugin that does
//    not asks without a token, and the compositor may only mark the window).
//  - X11: the window gets the startup id as its _NET_STARTUP_ID, asks to be the
//    active window at the time of the user's launch (the id's "_TIME"), and
//    ends the launcher's startup feedback with the protocol's "remove" message.
//  - Other platforms (offscreen, ...): raised and activated as Qt does it.
void bringToFront(QWidget& window, const ActivationRequest& request);

}  // namespace tempello::shell
