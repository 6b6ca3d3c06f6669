#include "platform/permissions/StatusWords.h"

#include <QtGlobal>

namespace tempello::permissions {

const char* permissionName(Permission permission) {
  return permission == Permission::camera ? "camera" : "library";
}

std::optional<Permission> permissionNamed(std::string_view name) {
  for (Permission permission : {Permission::camera, Permission::library}) {
    if (name == permissionName(permission)) return permission;
  }
  return std::nullopt;
}

const char* statusInWords(AuthorizationStatus status) {
  switch (status) {
    case AuthorizationStatus::notDetermined:
      return QT_TRANSLATE_NOOP("tempello::permissions", "not determined");
    case AuthorizationStatus::restricted:
      return QT_TRANSLATE_NOOP("tempello::permissions", "restricted");
    case AuthorizationStatus::denied:
      return QT_TRANSLATE_NOOP("tempello::permissions", "denied");
    case AuthorizationStatus::authorized:
      return QT_TRANSLATE_NOOP("tempello::permissions", "authorised");
    case AuthorizationStatus::limited:
      return QT_TRANSLATE_NOOP("tempello::permissions", "limited");
  }
  return "unknown";
}

}  // namespace tempello::permissions
