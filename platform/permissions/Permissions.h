#pragma once

#include "platform/photos/Authorization.h"
#include "platform/photos/PhotoLibrary.h"

#include <filesystem>
#include <functional>

namespace tempello::permissions {

using photos::AuthorizationStatus;

// The two things the application needs the user's leave for.
enum class Permission { camera, library };

// The user's answer to a consent dialog: true allows.
using ConsentPrompt = std::function<bool(Permission)>;
using StatusHandler = std::function<void(AuthorizationStatus)>;

// Where the answers are kept: each a small file holding the status's number.
struct PermissionFiles {
  std::filesystem::path camera;
  std::filesystem::path library;  // the video library's own answer (LibraryLocations::authorization)

  // Below paths::config(), side by side.
  static PermissionFiles standard();
};

// The user's answers about the camera and the video library. Both are read
// afresh at every call, so that a change made by another process (the
// `tempello permissions` command, say) is seen at once. The library's answer
// is the library's own (PhotoLibrary::authorizationStatus); this object only
// asks for it and, for the command line, overrides it.
//
// Error policy: values, never exceptions. A missing or unreadable answer reads
// as not determined. set() returns false, and logs why, when the answer could
// not be kept; a request whose answer could not be kept still answers it for
// this run (and logs). Call from one thread at a time (the main thread in the
// application); handlers may be called on any thread.
class Permissions {
 public:
  Permissions(photos::PhotoLibrary& library, PermissionFiles files);

  // Over PhotoLibrary::shared() and the standard files.
  static Permissions& shared();

  // The camera counts as denied, whatever the user answered, while its device
  // cannot be opened. Limited library access is reported as limited here; the
  // callers decide what it allows.
  AuthorizationStatus status(Permission permission) const;

  // While the status is not determined, asks `prompt` on the calling thread and
  // keeps the answer (authorised or denied); otherwise, or without a prompt,
  // leaves the status as it is. The handler gets the status after the request:
  // the camera's at once on the calling thread, the library's on a worker
  // thread. A camera whose device cannot be opened is denied without asking.
  void requestAccess(Permission permission, const ConsentPrompt& prompt, StatusHandler handler);

  // For the command line and the permissions dialog: sets the kept answer.
  bool set(Permission permission, AuthorizationStatus status);
  bool grant(Permission permission) { return set(permission, AuthorizationStatus::authorized); }
  bool revoke(Permission permission) { return set(permission, AuthorizationStatus::denied); }

  // Whether the camera's device opens now. Without one set, it always does (the
  // simulated camera); a real camera's check goes here.
  void setCameraDeviceOpens(std::function<bool()> opens);

  photos::PhotoLibrary& library() const { return library_; }

 private:
  photos::PhotoLibrary& library_;
  PermissionFiles files_;
  photos::Authorization camera_;
  std::function<bool()> cameraDeviceOpens_;
};

}  // namespace tempello::permissions
