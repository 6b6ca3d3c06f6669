#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServer>
#include <QThread>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace tempello::system::testing {

// A desktop service played by the test, over a private connection with no bus
// daemon behind it. The class under test is handed `client()` in place of the
// session or system bus; every method call it makes is recorded and answered by
// `answer`, which runs on a thread of its own, so a blocking call is answered too.
class FakeBusPeer {
 public:
  using Answer = std::function<QDBusMessage(const QDBusMessage& call)>;

  explicit FakeBusPeer(Answer answer);
  ~FakeBusPeer();

  QDBusConnection client() const { return client_; }

  std::vector<QDBusMessage> calls() const;
  // Waits (running events) until `count` calls arrived; false when they did not.
  bool waitForCalls(std::size_t count) const;

 private:
  class Object;

  QDBusServer server_;
  QThread serviceThread_;
  std::unique_ptr<Object> object_;
  QDBusConnection served_;  // the service's end
  QDBusConnection client_;
  mutable std::mutex mutex_;
  std::vector<QDBusMessage> calls_;
};

}  // namespace tempello::system::testing
