#include "app/shell/SingleInstance.h"

#include "platform/base/Paths.h"

#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <QVariantMap>

#include <cstdlib>
#include <iostream>

namespace tempello::shell {

namespace {

namespace fs = std::filesystem;

// The running instance answers once its window is up; building it can take a
// few seconds on a slow machine, so a second start waits this long for it.
constexpr int kActivationTimeoutMs = 25'000;
// How long a start waits for the owner of the socket's lock to start listening.
constexpr int kSocketPatienceMs = 10'000;
constexpr int kSocketRetryMs = 20;
// The name can change owner between a refused claim and the call to its owner.
constexpr int kBusAttempts = 5;

constexpr char kAnswerLine[] = "ok\n";

void warn(const std::string& message) { std::cerr << "tempello: " << message << std::endl; }

fs::path sessionRuntimeFolder() {
  if (const char* home = std::getenv("TEMPELLO_HOME"); home != nullptr && *home != '\0') {
    return fs::path(home) / "runtime";
  }
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime == '/') {
    return fs::path(runtime) / "tempello";
  }
  return paths::cache();
}

}  // namespace

// org.freedesktop.Application as the running instance exports it. Tempello
// opens no files and declares no actions, so Open and ActivateAction are
// refused; Activate only brings the window to the front.
class ApplicationInterface final : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

 public:
  explicit ApplicationInterface(SingleInstance* instance) : QObject(instance), instance_(instance) {}

 public slots:
  Q_SCRIPTABLE void Activate(const QVariantMap& platformData) {
    emit instance_->activated(ActivationRequest::fromPlatformData(platformData));
  }

  Q_SCRIPTABLE void Open(const QStringList& /*uris*/, const QVariantMap& /*platformData*/) {
    sendErrorReply(QDBusError::NotSupported, QStringLiteral("Tempello opens no files"));
  }

  Q_SCRIPTABLE void ActivateAction(const QString& name, const QVariantList& /*parameter*/,
                                   const QVariantMap& /*platformData*/) {
    sendErrorReply(QDBusError::NotSupported, QStringLiteral("Tempello has no action '%1'").arg(name));
  }

 private:
  SingleInstance* instance_;
};

SingleInstance::SingleInstance(QDBusConnection bus, std::filesystem::path runtimeFolder, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), runtimeFolder_(std::move(runtimeFolder)) {}

SingleInstance::~SingleInstance() = default;

std::unique_ptr<SingleInstance> SingleInstance::forThisSession() {
  return std::make_unique<SingleInstance>(QDBusConnection::sessionBus(), sessionRuntimeFolder());
}

SingleInstance::Role SingleInstance::claim(const ActivationRequest& thisStart) {
  return bus_.isConnected() ? claimOnBus(thisStart) : claimSocket(thisStart);
}

SingleInstance::Role SingleInstance::claimOnBus(const ActivationRequest& thisStart) {
  // The object is there before the name, so a call that follows the claim at
  // once finds it; calls wait in the queue until the event loop runs.
  if (!bus_.registerObject(QString::fromLatin1(kObjectPath), QString::fromLatin1(kInterface),
                           new ApplicationInterface(this), QDBusConnection::ExportScriptableSlots)) {
    warn("could not offer activation on the session bus: " + bus_.lastError().message().toStdString());
    return Role::Alone;
  }
  for (int attempt = 0; attempt < kBusAttempts; ++attempt) {
    // The bus daemon grants a name to exactly one connection.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus_.interface()->registerService(
        QString::fromLatin1(kBusName), QDBusConnectionInterface::DontQueueService,
        QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid()) {
      warn("could not claim " + std::string(kBusName) + ": " + reply.error().message().toStdString());
      return Role::Alone;
    }
    if (reply.value() == QDBusConnectionInterface::ServiceRegistered) return Role::First;
    const QDBusMessage answer = activateOverBus(thisStart);
    if (answer.type() == QDBusMessage::ReplyMessage) {
      bus_.unregisterObject(QString::fromLatin1(kObjectPath));
      return Role::Activated;
    }
    // Only a name that lost its owner meanwhile is worth claiming again.
    if (answer.errorName() != QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") &&
        answer.errorName() != QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")) {
      break;
    }
  }
  warn("another Tempello holds " + std::string(kBusName) + " but does not answer; opening a window of this one");
  return Role::Alone;
}

QDBusMessage SingleInstance::activateOverBus(const ActivationRequest& thisStart) {
  QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kBusName), QString::fromLatin1(kObjectPath),
                                                     QString::fromLatin1(kInterface), QStringLiteral("Activate"));
  call << thisStart.platformData();
  // No auto-start: this start is the one the bus would run.
  call.setAutoStartService(false);
  return bus_.call(call, QDBus::Block, kActivationTimeoutMs);
}

SingleInstance::Role SingleInstance::claimSocket(const ActivationRequest& thisStart) {
  std::error_code failed;
  fs::create_directories(runtimeFolder_, failed);
  lock_ = std::make_unique<QLockFile>(QString::fromStdString((runtimeFolder_ / kLockName).string()));
  // The lock is held for the whole run: it goes stale only when its owner died.
  lock_->setStaleLockTime(0);
  const QString socketPath = QString::fromStdString((runtimeFolder_ / kSocketName).string());
  const QDeadlineTimer deadline(kSocketPatienceMs);
  for (;;) {
    if (lock_->tryLock(0)) {
      // The lock's owner is the running instance; a socket file still there
      // was left by one that died.
      QLocalServer::removeServer(socketPath);
      server_ = new QLocalServer(this);
      server_->setSocketOptions(QLocalServer::UserAccessOption);
      if (!server_->listen(socketPath)) {
        warn("could not listen on " + socketPath.toStdString() + ": " + server_->errorString().toStdString());
        return Role::Alone;
      }
      connect(server_, &QLocalServer::newConnection, this, &SingleInstance::serveSocket);
      return Role::First;
    }
    if (lock_->error() != QLockFile::LockFailedError) {
      warn("could not take the lock in " + runtimeFolder_.string() + "; opening a window of this one");
      return Role::Alone;
    }
    // The owner may still be on its way to listening.
    if (activateOverSocket(thisStart)) return Role::Activated;
    if (deadline.hasExpired()) {
      warn("another Tempello holds " + (runtimeFolder_ / kLockName).string() +
           " but does not answer; opening a window of this one");
      return Role::Alone;
    }
    QThread::msleep(kSocketRetryMs);
  }
}

bool SingleInstance::activateOverSocket(const ActivationRequest& thisStart) const {
  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString((runtimeFolder_ / kSocketName).string()));
  if (!socket.waitForConnected(kSocketPatienceMs)) return false;
  socket.write(thisStart.socketLine());
  if (!socket.waitForBytesWritten(kActivationTimeoutMs)) return false;
  const QDeadlineTimer deadline(kActivationTimeoutMs);
  while (!socket.canReadLine()) {
    if (deadline.hasExpired() || !socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) return false;
  }
  return socket.readLine() == kAnswerLine;
}

void SingleInstance::serveSocket() {
  while (QLocalSocket* client = server_->nextPendingConnection()) {
    connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
    connect(client, &QLocalSocket::readyRead, this, [this, client] {
      if (!client->canReadLine()) return;
      if (const auto request = ActivationRequest::fromSocketLine(client->readLine())) {
        emit activated(*request);
        client->write(kAnswerLine);
      }
      client->disconnectFromServer();
    });
  }
}

}  // namespace tempello::shell

#include "SingleInstance.moc"
