#include "cli/StartUp.h"

#include "app/recording/InterruptedCaptures.h"
#include "platform/base/Paths.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/permissions/Permissions.h"
#include "platform/permissions/StatusWords.h"

#include <future>

namespace tempello::cli {

void storeInterruptedCaptures(photos::PhotoLibrary& library) {
  const bool moveFile = !UserDefaults::standard().boolForKey(UserDefaults::kBackupOn);
  tempello::storeInterruptedCaptures(library, paths::documents(), moveFile);
}

std::optional<std::string> whyCaptureHasNoAccess(permissions::Permissions& permissions) {
  using permissions::Permission;
  using photos::AuthorizationStatus;
  std::string why;
  for (Permission permission : {Permission::camera, Permission::library}) {
    std::promise<AuthorizationStatus> answer;
    permissions.requestAccess(
        permission, [](Permission) { return true; },
        [&answer](AuthorizationStatus status) { answer.set_value(status); });
    const AuthorizationStatus status = answer.get_future().get();
    // Limited access to the library still lets a movie be stored.
    const bool allowed = status == AuthorizationStatus::authorized ||
                         (permission == Permission::library && status == AuthorizationStatus::limited);
    if (allowed) continue;
    const std::string name = permissions::permissionName(permission);
    why += std::string(why.empty() ? "" : "\n") + "Tempello has no access to the " +
           (permission == Permission::camera ? "camera" : "video library") + " (" +
           permissions::statusInWords(status) + "). To allow it, run: tempello permissions grant " + name;
  }
  if (why.empty()) return std::nullopt;
  return why;
}

}  // namespace tempello::cli
