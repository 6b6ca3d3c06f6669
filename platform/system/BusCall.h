#pragma once

#include <QDBusConnection>
#include <QDBusMessage>

namespace tempello::system {

// How long a blocking call to a desktop service may hold the caller. The services
// answer in milliseconds when they work; a hung one must not freeze the screen.
inline constexpr int kBusTimeoutMs = 500;

// Sends `call` and waits for the answer at most kBusTimeoutMs. An absent bus
// answers with an error message like any other failure, without a wait.
QDBusMessage callBriefly(const QDBusConnection& bus, const QDBusMessage& call);

}  // namespace tempello::system
