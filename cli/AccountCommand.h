#pragma once

#include <string>
#include <vector>

namespace tempello::cli {

extern const char* const kAccountUsage;

// `tempello account sign-in|delete [--no-browser] [--yes]`: signs in with the
// account's provider in the user's browser and records the user, or records a
// request to delete the account after signing in again. Returns the exit
// status: 0 recorded; 1 not recorded (no account service configured, the
// sign-in cancelled or failed, the record not written; the reason on standard
// error); 2 bad arguments.
int runAccount(const std::vector<std::string>& arguments);

// The flags of `tempello account ACTION` (sign-in or delete).
std::vector<std::string> accountFlags(const std::string& action);

}  // namespace tempello::cli
