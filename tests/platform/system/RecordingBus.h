#pragma once

#include "platform/system/ServiceBus.h"

#include <functional>
#include <memory>
#include <vector>

namespace tempello::system::testing {

// A daemon played by the test: records every message and answers blocking calls
// with `answer`. The test keeps a view of the record through `messages`.
class RecordingBus final : public ServiceBus {
 public:
  using Answer = std::function<QDBusMessage(const QDBusMessage& call)>;

  explicit RecordingBus(std::shared_ptr<std::vector<QDBusMessage>> messages,
                        Answer answer = [](const QDBusMessage& call) { return call.createReply(); })
      : messages_(std::move(messages)), answer_(std::move(answer)) {}

  QDBusMessage call(const QDBusMessage& call) override {
    messages_->push_back(call);
    return answer_(call);
  }
  void send(const QDBusMessage& call) override { messages_->push_back(call); }

 private:
  std::shared_ptr<std::vector<QDBusMessage>> messages_;
  Answer answer_;
};

// A connection that was never opened: no daemon is reachable, whatever runs on this machine.
inline std::unique_ptr<ServiceBus> noBus() {
  return ServiceBus::over(QDBusConnection(QStringLiteral("tempello-no-bus")));
}

}  // namespace tempello::system::testing
