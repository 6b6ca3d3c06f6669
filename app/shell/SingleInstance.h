#pragma once

#include "app/shell/ActivationRequest.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>

#include <filesystem>
#include <memory>

class QLocalServer;
class QLockFile;

namespace tempello::shell {

// One Tempello per session: the first start claims the application's name, and
// every later start (or the launch control) asks that one to come to the front
// instead of opening a second window. The request carries the startup
// notification the later start was launched with (ActivationRequest), for the
// running window to take the focus with.
//
// The name is claimed on the session bus, where the running instance exports
// org.freedesktop.Application at kObjectPath. Without a session bus the same
// happens over a local socket in the runtime folder, claimed through a lock file
// whose owner is the running instance (a lock or socket left by a dead one is
// taken over).
//
// Error policy: values. claim() never throws; when neither way works the start
// runs on its own (Role::Alone) after a warning on standard error.
class SingleInstance final : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* kBusName = "io.github.tempello.Tempello";
  static constexpr const char* kObjectPath = "/io/github/tempello/Tempello";
  static constexpr const char* kInterface = "org.freedesktop.Application";
  static constexpr const char* kSocketName = "tempello.socket";
  static constexpr const char* kLockName = "tempello.lock";

  enum class Role {
    First,      // this process is the running instance: it emits activated()
    Activated,  // another instance runs and was brought to the front: end this start
    Alone,      // neither the bus nor the socket could be claimed or reached
  };

  // Over `bus` when it is connected, otherwise over a socket in `runtimeFolder`.
  SingleInstance(QDBusConnection bus, std::filesystem::path runtimeFolder, QObject* parent = nullptr);
  ~SingleInstance() override;

  // The session's bus and runtime folder (below TEMPELLO_HOME when that is set,
  // else XDG_RUNTIME_DIR, else the cache folder). Needs a QCoreApplication.
  static std::unique_ptr<SingleInstance> forThisSession();

  // Claims the name, or activates its owner with `thisStart`, what this
  // process was launched with; call once, before the window is made.
  Role claim(const ActivationRequest& thisStart = {});

 signals:
  // Another start, the launch control or a launcher on the bus asked this
  // instance to come to the front, with the startup notification it was given.
  void activated(const tempello::shell::ActivationRequest& request);

 private:
  Role claimOnBus(const ActivationRequest& thisStart);
  Role claimSocket(const ActivationRequest& thisStart);
  QDBusMessage activateOverBus(const ActivationRequest& thisStart);
  bool activateOverSocket(const ActivationRequest& thisStart) const;
  void serveSocket();

  QDBusConnection bus_;
  std::filesystem::path runtimeFolder_;
  std::unique_ptr<QLockFile> lock_;
  QLocalServer* server_ = nullptr;
};

}  // namespace tempello::shell
