#include "platform/system/SelectionFeedback.h"

#include <QDBusMessage>
#include <QVariantMap>

namespace tempello::system {

SelectionFeedback& SelectionFeedback::shared() {
  static SelectionFeedback feedback(ServiceBus::over(QDBusConnection::sessionBus()));
  return feedback;
}

SelectionFeedback::SelectionFeedback(std::unique_ptr<ServiceBus> sessionBus) : sessionBus_(std::move(sessionBus)) {}

void SelectionFeedback::selectionChanged() {
  ++count_;
  auto call = QDBusMessage::createMethodCall(QStringLiteral("org.sigxcpu.Feedback"),
                                             QStringLiteral("/org/sigxcpu/Feedback"),
                                             QStringLiteral("org.sigxcpu.Feedback"),
                                             QStringLiteral("TriggerFeedback"));
  // The daemon picks the pattern for the event from the user's feedback theme;
  // a timeout of -1 plays it once.
  call << QStringLiteral("org.tempello.Tempello") << QStringLiteral("button-pressed") << QVariantMap()
       << -1;
  sessionBus_->send(call);
}

}  // namespace tempello::system
