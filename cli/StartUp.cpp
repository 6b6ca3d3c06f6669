#include "cli/StartUp.h"

#include "app/recording/InterruptedCaptures.h"
#include "platform/base/Paths.h"
#include "platform/defaults/UserDefaults.h"

namespace tempello::cli {

void storeInterruptedCaptures(photos::PhotoLibrary& library) {
  const bool moveFile = !UserDefaults::standard().boolForKey(UserDefaults::kBackupOn);
  tempello::storeInterruptedCaptures(library, paths::documents(), moveFile);
}

}  // namespace tempello::cli
