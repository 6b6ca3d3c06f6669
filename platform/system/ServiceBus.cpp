/*
 * Carries the ServiceBus interface over a real D-Bus connection. Both methods first check that the
 * connection is open: if it is not, call() returns an error reply built from the message, while
 * send() drops the message without a sign.
 */
#include "platform/system/ServiceBus.h"

namespace tempello::system {
namespace {

class DBusServiceBus final : public ServiceBus {
 public:
  explicit DBusServiceBus(QDBusConnection connection) : connection_(std::move(connection)) {}

  QDBusMessage call(const QDBusMessage& call) override {
    if (!connection_.isConnected()) return call.createErrorReply(QDBusError::Disconnected, QStringLiteral("no bus"));
    return connection_.call(call, QDBus::Block, kTimeoutMs);
  }

  void send(const QDBusMessage& call) override {
    if (connection_.isConnected()) connection_.send(call);
  }

 private:
  QDBusConnection connection_;
};

}  // namespace

std::unique_ptr<ServiceBus> ServiceBus::over(QDBusConnection connection) {
  return std::make_unique<DBusServiceBus>(std::move(connection));
}

}  // namespace tempello::system
