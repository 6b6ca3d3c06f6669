#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tempello::photos {
class PhotoLibrary;
}
namespace tempello::permissions {
class Permissions;
}

namespace tempello::cli {

// What every command does first: stores the movies of captures that were
// interrupted last time, saying so on the console. Answers what still waits
// to be stored, one sentence each: the interrupted captures the library did
// not take, with the reason, and the captures another process is recording.
std::vector<std::string> storeInterruptedCaptures(photos::PhotoLibrary& library);

// Running a capture is the user's consent to the camera and to storing its
// movie where nothing is decided yet; a denial stays a denial. Returns why the
// capture has no access, naming the command that gives it; none when it has.
std::optional<std::string> whyCaptureHasNoAccess(permissions::Permissions& permissions);

}  // namespace tempello::cli
