#include "cli/PermissionsCommand.h"

#include "cli/StartUp.h"
#include "cli/Usage.h"
#include "platform/permissions/Permissions.h"
#include "platform/permissions/StatusWords.h"

#include <algorithm>
#include <iostream>
#include <optional>

namespace tempello::cli {

const char* const kPermissionsUsage =
    "usage: tempello permissions                                 show the camera's and the library's access\n"
    "       tempello permissions grant|revoke [camera|library]   allow or deny it (both without a name)\n"
    "\n"
    "Access reads: not determined, restricted, denied, authorised or limited. The camera\n"
    "counts as denied while its device cannot be opened. grant sets authorised, revoke\n"
    "sets denied; a running Tempello sees the change at once. Once the library is\n"
    "granted, the movies of captures interrupted before are stored in it.\n"
    "Exit status: 0 done, 1 an answer could not be kept, 2 bad arguments.\n"
    "-h, --help prints this help.\n";

namespace {

using permissions::Permission;

constexpr Permission kBoth[] = {Permission::camera, Permission::library};

int usageError(const std::string& message) { return cli::usageError("tempello permissions", message); }

void show(const permissions::Permissions& permissions) {
  for (Permission permission : kBoth) {
    std::cout << permissions::permissionName(permission) << ": "
              << permissions::statusInWords(permissions.status(permission)) << "\n";
  }
}

}  // namespace

int runPermissions(const std::vector<std::string>& arguments) {
  if (std::any_of(arguments.begin(), arguments.end(), [](const std::string& word) { return word == "--help" || word == "-h"; })) {
    std::cout << kPermissionsUsage;
    return 0;
  }
  if (arguments.size() > 2) return usageError("too many arguments");
  const bool granting = !arguments.empty() && arguments[0] == "grant";
  if (!arguments.empty() && !granting && arguments[0] != "revoke")
    return usageError(unknownWord("action", arguments[0], {"grant", "revoke"}));
  std::optional<Permission> only;
  if (arguments.size() == 2) {
    only = permissions::permissionNamed(arguments[1]);
    if (!only) return usageError(unknownWord("permission", arguments[1], {"camera", "library"}));
  }

  permissions::Permissions& permissions = permissions::Permissions::shared();
  int status = 0;
  if (!arguments.empty()) {
    for (Permission permission : kBoth) {
      if (only && *only != permission) continue;
      const bool kept = granting ? permissions.grant(permission) : permissions.revoke(permission);
      if (!kept) {
        std::cerr << "tempello permissions: the " << permissions::permissionName(permission)
                  << "'s answer could not be kept" << std::endl;
        status = 1;
      }
    }
    // A capture interrupted before access was granted is recovered now.
    if (granting && permissions.status(Permission::library) == photos::AuthorizationStatus::authorized)
      storeInterruptedCaptures(permissions.library());
  }
  show(permissions);
  return status;
}

}  // namespace tempello::cli
