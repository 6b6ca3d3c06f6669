#pragma once

namespace tempello::photos {
class PhotoLibrary;
}

namespace tempello::cli {

// What every command does first: stores the movies of captures that were
// interrupted last time, saying so on the console.
void storeInterruptedCaptures(photos::PhotoLibrary& library);

}  // namespace tempello::cli
