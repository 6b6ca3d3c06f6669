#pragma once

#include "platform/photos/PhotoLibrary.h"

namespace tempello::permissions {

// Whether the application opens on the camera screen rather than the
// permission screen: only when read-write access to the video library and the
// camera are both authorised. Limited library access is not enough.
bool opensOnCamera(photos::AuthorizationStatus libraryReadWrite, photos::AuthorizationStatus camera);

}  // namespace tempello::permissions
