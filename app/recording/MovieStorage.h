#pragma once

#include "app/recording/RecordingOutcome.h"

#include <functional>

namespace tempello {

namespace photos {
class PhotoLibrary;
}

// Stores the finished movie outcome.file in the video library, asking for access
// first: moved there, or copied (the original stays) when moveFile is false.
// The handler gets the outcome: stored with the library's file, or not stored
// with a message that says where the movie stays.
void storeInLibrary(photos::PhotoLibrary& library, RecordingOutcome finished, bool moveFile,
                    std::function<void(RecordingOutcome)> handler);

}  // namespace tempello
