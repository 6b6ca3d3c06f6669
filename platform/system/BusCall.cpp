/*
 * Makes a blocking D-Bus call with a time limit, checking first that the connection is open.
 */
#include "platform/system/BusCall.h"

namespace tempello::system {

QDBusMessage callBriefly(const QDBusConnection& bus, const QDBusMessage& call) {
  if (!bus.isConnected()) return call.createErrorReply(QDBusError::Disconnected, QStringLiteral("no bus"));
  return bus.call(call, QDBus::Block, kBusTimeoutMs);
}

}  // namespace tempello::system
