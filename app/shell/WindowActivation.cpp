#include "app/shell/WindowActivation.h"

#include "app/shell/StartupNotification.h"

#include <QGuiApplication>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace tempello::shell {

namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
  const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

xcb_window_t rootOf(xcb_connection_t* connection, xcb_window_t window) {
  const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr), &std::free);
  return geometry ? geometry->root : xcb_window_t{XCB_WINDOW_NONE};
}

// A client message about `window` to the root window's listeners.
void sendToRoot(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window, xcb_atom_t type,
                std::uint8_t format, const void* data, std::uint32_t eventMask) {
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = format;
  event.window = window;
  event.type = type;
  std::memcpy(event.data.data8, data, sizeof event.data.data8);
  xcb_send_event(connection, 0, root, eventMask, reinterpret_cast<const char*>(&event));
}

void handOnLaunchOnX11(xcb_connection_t* connection, xcb_window_t window, const QString& startupId) {
  const xcb_window_t root = rootOf(connection, window);
  if (root == xcb_window_t{XCB_WINDOW_NONE}) return;
  // The window manager weighs the activation against the time of the launch.
  const QByteArray id = startupId.toUtf8();
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom(connection, "_NET_STARTUP_ID"),
                      atom(connection, "UTF8_STRING"), 8, static_cast<std::uint32_t>(id.size()), id.constData());
  if (const auto time = startup::timestampOf(startupId)) {
    // Source 1: an application asks, at the time of the user's action.
    const std::uint32_t request[5] = {1, *time, XCB_WINDOW_NONE, 0, 0};
    sendToRoot(connection, root, window, atom(connection, "_NET_ACTIVE_WINDOW"), 32, request,
               XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
  }
  // The launcher's busy feedback ends: the launch has found its window.
  const std::vector<QByteArray> pieces = startup::messagePieces(startup::removeMessage(startupId));
  const xcb_atom_t begin = atom(connection, "_NET_STARTUP_INFO_BEGIN");
  const xcb_atom_t more = atom(connection, "_NET_STARTUP_INFO");
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    sendToRoot(connection, root, window, i == 0 ? begin : more, 8, pieces[i].constData(),
               XCB_EVENT_MASK_PROPERTY_CHANGE);
  }
  xcb_flush(connection);
}

}  // namespace

void bringToFront(QWidget& window, const ActivationRequest& request) {
  const QString platform = QGuiApplication::platformName();
  if (platform.startsWith(QLatin1String("wayland"))) {
    const QString token = request.activationToken.isEmpty() ? request.startupId : request.activationToken;
    if (!token.isEmpty()) qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
  }
  window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
  window.raise();
  window.activateWindow();
  if (platform == QLatin1String("xcb") && !request.startupId.isEmpty()) {
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
      handOnLaunchOnX11(x11->connection(), static_cast<xcb_window_t>(window.winId()), request.startupId);
    }
  }
}

}  // namespace tempello::shell
