#include "cli/StartUp.h"

#include "app/recording/InterruptedCaptures.h"
#include "platform/base/Paths.h"
#include "platform/defaults/UserDefaults.h"

#include <iostream>

namespace tempello::cli {

void storeInterruptedCaptures(photos::PhotoLibrary& library) {
  const bool moveFile = !UserDefaults::standard().boolForKey(UserDefaults::kBackupOn);
  for (const RecordingOutcome& outcome : tempello::storeInterruptedCaptures(library, paths::documents(), moveFile)) {
    if (outcome.kind == RecordingOutcome::Kind::stored) {
      std::cerr << "Recovered an interrupted capture of " << outcome.frames << " frames: " << outcome.file.string()
                << std::endl;
    } else {
      std::cerr << "Recovered an interrupted capture of " << outcome.frames << " frames. " << outcome.message
                << std::endl;
    }
  }
}

}  // namespace tempello::cli
