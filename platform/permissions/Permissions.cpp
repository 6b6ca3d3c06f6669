#include "platform/permissions/Permissions.h"

#include "platform/base/Log.h"
#include "platform/base/Paths.h"

#include <QSaveFile>

namespace tempello::permissions {

namespace {

// The same form photos::Authorization reads: the status's number on one line.
bool keep(const std::filesystem::path& file, AuthorizationStatus status) {
  QSaveFile out(QString::fromStdString(file.string()));
  const QByteArray text = QByteArray::number(static_cast<int>(status)) + '\n';
  if (out.open(QIODevice::WriteOnly) && out.write(text) == text.size() && out.commit()) return true;
  logLine("permissions: cannot keep the answer in " + file.string() + ": " + out.errorString().toStdString());
  return false;
}

}  // namespace

PermissionFiles PermissionFiles::standard() {
  return {paths::config() / "camera-access", photos::LibraryLocations::standard().authorization};
}

Permissions::Permissions(photos::PhotoLibrary& library, PermissionFiles files)
    : library_(library), files_(std::move(files)), camera_(files_.camera), cameraDeviceOpens_([] { return true; }) {}

Permissions& Permissions::shared() {
  // Never destroyed, like the library it speaks for.
  static Permissions* const permissions = new Permissions(photos::PhotoLibrary::shared(), PermissionFiles::standard());
  return *permissions;
}

AuthorizationStatus Permissions::status(Permission permission) const {
  if (permission == Permission::library) return library_.authorizationStatus();
  if (!cameraDeviceOpens_()) return AuthorizationStatus::denied;
  return camera_.status();
}

void Permissions::requestAccess(Permission permission, const ConsentPrompt& prompt, StatusHandler handler) {
  if (permission == Permission::camera) {
    if (!cameraDeviceOpens_()) {
      handler(AuthorizationStatus::denied);
      return;
    }
    camera_.setPrompt(prompt ? std::function<bool()>([&prompt] { return prompt(Permission::camera); })
                             : std::function<bool()>());
    const AuthorizationStatus answer = camera_.request();
    camera_.setPrompt(nullptr);
    handler(answer);
    return;
  }
  // The dialog runs here, on the caller's thread; the library keeps the answer
  // as its own on its worker thread, and asks nothing more afterwards.
  const bool asking = prompt && library_.authorizationStatus() == AuthorizationStatus::notDetermined;
  if (asking) {
    const bool allowed = prompt(Permission::library);
    library_.setAuthorizationPrompt([allowed] { return allowed; });
  }
  library_.requestAuthorization([&library = library_, asking, handler = std::move(handler)](AuthorizationStatus status) {
    if (asking) library.setAuthorizationPrompt(nullptr);
    handler(status);
  });
}

bool Permissions::set(Permission permission, AuthorizationStatus status) {
  return keep(permission == Permission::camera ? files_.camera : files_.library, status);
}

void Permissions::setCameraDeviceOpens(std::function<bool()> opens) {
  cameraDeviceOpens_ = opens ? std::move(opens) : [] { return true; };
}

}  // namespace tempello::permissions
