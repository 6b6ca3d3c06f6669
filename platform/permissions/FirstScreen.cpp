#include "platform/permissions/FirstScreen.h"

namespace tempello::permissions {

bool opensOnCamera(photos::AuthorizationStatus libraryReadWrite, photos::AuthorizationStatus camera) {
  return libraryReadWrite == photos::AuthorizationStatus::authorized &&
         camera == photos::AuthorizationStatus::authorized;
}

}  // namespace tempello::permissions
