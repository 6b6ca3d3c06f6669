#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// The X11 startup notification protocol's messages, as the running window
// sends them when a later start hands its launch on to it.
namespace tempello::shell::startup {

// The X server time of the user's action that a startup id carries after
// "_TIME" ("launcher-12-host-tempello-0_TIME3456"), when it carries one.
std::optional<std::uint32_t> timestampOf(const QString& startupId);

// The message that ends the launch feedback of `startupId`: "remove: ID=<id>",
// the id quoted (with its quotes and backslashes escaped) when it holds a space,
// a quote or a backslash.
QByteArray removeMessage(const QString& startupId);

// `message` and its closing NUL cut into the 20-byte pieces that the
// _NET_STARTUP_INFO_BEGIN and _NET_STARTUP_INFO client messages carry, the
// last filled up with NULs.
std::vector<QByteArray> messagePieces(const QByteArray& message);

}  // namespace tempello::shell::startup
