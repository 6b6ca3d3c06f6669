#pragma once

#include "platform/permissions/Permissions.h"

#include <optional>
#include <string_view>

namespace tempello::permissions {

// Names and states in English words, as the command line prints them. The
// states are marked for translation in the context kWordsContext, so that
// screens show them with QCoreApplication::translate(kWordsContext, ...).
inline constexpr const char* kWordsContext = "tempello::permissions";

// "camera", "library".
const char* permissionName(Permission permission);
// The permission a name stands for; none for any other word.
std::optional<Permission> permissionNamed(std::string_view name);
// "not determined", "restricted", "denied", "authorised", "limited".
const char* statusInWords(AuthorizationStatus status);

}  // namespace tempello::permissions
