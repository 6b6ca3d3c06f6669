#include "cli/StartUp.h"

#include "app/recording/InterruptedCaptures.h"
#include "platform/base/Paths.h"
#include "platform/base/PrintableText.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/permissions/Permissions.h"
#include "platform/permissions/StatusWords.h"

#include <future>

namespace tempello::cli {

std::vector<std::string> storeInterruptedCaptures(photos::PhotoLibrary& library) {
  const bool moveFile = !UserDefaults::standard().boolForKey(UserDefaults::kBackupOn);
  std::vector<std::string> waiting;
  for (const RecordingOutcome& outcome : tempello::storeInterruptedCaptures(library, paths::documents(), moveFile)) {
    if (outcome.kind != RecordingOutcome::Kind::notStored) continue;
    std::string reason = outcome.message;
    while (reason.ends_with('.') || reason.ends_with(' ')) reason.pop_back();
    waiting.push_back("1 interrupted capture of " + std::to_string(outcome.frames) + " frames waits to be stored: " +
                      reason + ". It is stored at the next start.");
  }
  for (const std::filesystem::path& movie : capturesBeingWritten(paths::documents()))
    waiting.push_back("1 capture is still being recorded into " + printableName(movie.native()) +
                      "; it is stored when it ends.");
  return waiting;
}

std::optional<std::string> whyNoAccess(permissions::Permissions& permissions, permissions::Permission permission) {
  using permissions::Permission;
  using photos::AuthorizationStatus;
  std::promise<AuthorizationStatus> answer;
  permissions.requestAccess(
      permission, [](Permission) { return true; }, [&answer](AuthorizationStatus status) { answer.set_value(status); });
  const AuthorizationStatus status = answer.get_future().get();
  const bool allowed = status == AuthorizationStatus::authorized ||
                       (permission == Permission::library && status == AuthorizationStatus::limited);
  if (allowed) return std::nullopt;
  return std::string("Tempello has no access to the ") +
         (permission == Permission::camera ? "camera" : "video library") + " (" + permissions::statusInWords(status) +
         "). To allow it, run: tempello permissions grant " + permissions::permissionName(permission);
}

std::optional<std::string> whyCaptureHasNoAccess(permissions::Permissions& permissions) {
  std::string why;
  for (permissions::Permission permission : {permissions::Permission::camera, permissions::Permission::library}) {
    if (const auto missing = whyNoAccess(permissions, permission))
      why += (why.empty() ? "" : "\n") + *missing;
  }
  if (why.empty()) return std::nullopt;
  return why;
}

}  // namespace tempello::cli
