#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tempello::photos {
class PhotoLibrary;
}
namespace tempello::permissions {
class Permissions;
enum class Permission;
}

namespace tempello::cli {

// What every command does first: stores the movies of captures that were
// interrupted last time, saying so on the console. Answers what still waits
// to be stored, one sentence each: the interrupted captures the library did
// not take, with the reason, and the captures another process is recording.
std::vector<std::string> storeInterruptedCaptures(photos::PhotoLibrary& library);

// Running a command is the user's consent to what it needs where nothing is
// decided yet; a denial stays a denial. Returns why the command has no access
// to `permission`, naming the command that gives it; none when it has. Limited
// access to the library is enough: it still takes and gives videos.
std::optional<std::string> whyNoAccess(permissions::Permissions& permissions, permissions::Permission permission);

// The same for a capture, which needs the camera and the library: one line for
// each it may not use.
std::optional<std::string> whyCaptureHasNoAccess(permissions::Permissions& permissions);

}  // namespace tempello::cli
