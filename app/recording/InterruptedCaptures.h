#pragma once

#include "app/recording/RecordingOutcome.h"

#include <filesystem>
#include <vector>

namespace tempello {

namespace photos {
class PhotoLibrary;
}

// Finds the movies of captures that were interrupted (the process killed, the
// power lost) in the documents folder, makes each a complete movie and stores
// it in the video library: moved, or copied when moveFile is false. Waits until
// all are stored; must not be called on the main thread of a window. Returns one
// outcome per recovered movie.
std::vector<RecordingOutcome> storeInterruptedCaptures(photos::PhotoLibrary& library,
                                                       const std::filesystem::path& documents, bool moveFile);

}  // namespace tempello
