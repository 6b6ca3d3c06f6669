/*
 * Plays a D-Bus service over a direct peer connection. The constructor joins both ends and waits
 * until the object is registered; from then on messages are recorded and answered on
 * serviceThread_, while tests read copies of the record from their own thread under the mutex.
 */
#include "tests/platform/system/FakeBusPeer.h"

#include "tests/support/EventLoop.h"

#include <QDBusVirtualObject>

namespace tempello::system::testing {

class FakeBusPeer::Object : public QDBusVirtualObject {
 public:
  Object(FakeBusPeer& peer, Answer answer) : peer_(peer), answer_(std::move(answer)) {}

  QString introspect(const QString&) const override { return {}; }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    {
      // The lock ends before answer_ runs, so an answer may itself call calls() without a
      // deadlock.
      std::lock_guard lock(peer_.mutex_);
      peer_.calls_.push_back(message);
    }
    connection.send(answer_(message));
    return true;
  }

 private:
  FakeBusPeer& peer_;
  Answer answer_;
};

FakeBusPeer::FakeBusPeer(Answer answer)
    : object_(std::make_unique<Object>(*this, std::move(answer))),
      served_(QStringLiteral("tempello-unopened")),
      client_(QStringLiteral("tempello-unopened")) {
  // Messages are handled in the object's thread, which stays free while the test's thread blocks
  // in a call.
  object_->moveToThread(&serviceThread_);
  serviceThread_.start();
  bool registered = false;
  const auto accept = QObject::connect(&server_, &QDBusServer::newConnection, &server_,
                                       [&](const QDBusConnection& connection) {
                                         served_ = connection;
                                         registered = served_.registerVirtualObject(
                                             QStringLiteral("/"), object_.get(), QDBusConnection::SubPath);
                                       });
  client_ = QDBusConnection::connectToPeer(server_.address(), QStringLiteral("tempello-fake-peer"));
  // Without this wait a first call could arrive before the object is registered.
  tempello::testing::runEventsUntil([&] { return registered; });
  QObject::disconnect(accept);
}

FakeBusPeer::~FakeBusPeer() {
  QDBusConnection::disconnectFromPeer(client_.name());
  // The thread must have ended before the members, object_ among them, are destroyed.
  serviceThread_.quit();
  serviceThread_.wait();
}

std::vector<QDBusMessage> FakeBusPeer::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

bool FakeBusPeer::waitForCalls(std::size_t count) const {
  return tempello::testing::runEventsUntil([&] { return calls().size() >= count; });
}

}  // namespace tempello::system::testing
