#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace tempello::testing {

// A session bus of the test's own: a dbus-daemon listening in a temporary
// folder, ended with the object. Programs the bus starts (from the .service
// files in `serviceFolder`, when given) get `environment` plus the bus's address.
class PrivateSessionBus {
 public:
  explicit PrivateSessionBus(QProcessEnvironment environment = QProcessEnvironment::systemEnvironment(),
                             const QString& serviceFolder = {});
  ~PrivateSessionBus();

  bool isRunning() const { return !address_.isEmpty(); }
  QString address() const { return address_; }
  // `environment` pointed at this bus.
  QProcessEnvironment environmentFor(QProcessEnvironment environment) const;

 private:
  QTemporaryDir folder_;
  QProcess daemon_;
  QString address_;
};

// `environment` with no session bus to reach: no address that works, and no
// runtime folder or display through which a client could find or start one.
QProcessEnvironment withoutSessionBus(QProcessEnvironment environment, const QString& folder);

}  // namespace tempello::testing
