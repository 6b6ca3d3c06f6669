#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <memory>

namespace tempello::system {

// The way to the desktop daemons these services talk to: a D-Bus connection in
// the program, a recording stand-in in tests.
class ServiceBus {
 public:
  // How long a blocking call may hold the caller. The daemons answer in
  // milliseconds when they work; a hung one must not freeze the screen.
  static constexpr int kTimeoutMs = 500;

  // Over `connection`; a connection that is not open answers every call with an error, at once.
  static std::unique_ptr<ServiceBus> over(QDBusConnection connection);

  virtual ~ServiceBus() = default;

  // Sends `call` and waits for the answer at most kTimeoutMs; failures come back as error messages.
  virtual QDBusMessage call(const QDBusMessage& call) = 0;
  // Sends `call` without waiting for or reading an answer.
  virtual void send(const QDBusMessage& call) = 0;
};

}  // namespace tempello::system
