#pragma once

#include <string>
#include <vector>

namespace tempello::cli {

extern const char* const kPermissionsUsage;

// `tempello permissions [grant|revoke] [camera|library]`: shows the camera's and
// the video library's access in words, or sets it (grant: authorised, revoke:
// denied; without a name, both) and then shows it. Returns the exit status: 0
// done; 1 an answer could not be kept (the reason on standard error); 2 bad
// arguments, in which case nothing is changed.
int runPermissions(const std::vector<std::string>& arguments);

}  // namespace tempello::cli
