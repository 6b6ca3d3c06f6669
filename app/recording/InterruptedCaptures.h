#pragma once

#include "app/recording/RecordingOutcome.h"

#include <filesystem>
#include <vector>

namespace tempello {

namespace photos {
class PhotoLibrary;
}

// Finds the movies of captures that were interrupted (the process killed, the
// power lost, stopped between finishing and storing) in the documents folder,
// makes each a complete movie and stores it in the video library, dated by its
// capture: moved, or copied when moveFile is false. A movie the library does
// not take keeps its marker and is offered again at the next start. Says on
// the console what became of each. Waits until all are stored. Returns one
// outcome per recovered movie.
std::vector<RecordingOutcome> storeInterruptedCaptures(photos::PhotoLibrary& library,
                                                       const std::filesystem::path& documents, bool moveFile);

// The movies in the documents folder that a live capture, of this process or
// another, is still writing (their marker is held); it stores them itself when
// it ends.
std::vector<std::filesystem::path> capturesBeingWritten(const std::filesystem::path& documents);

}  // namespace tempello
