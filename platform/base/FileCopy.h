#pragma once

#include <filesystem>

namespace tempello::files {

// Copies of whole files that never leave a partial file behind: the bytes go,
// in chunks (movies can be gigabytes), into a hidden temporary file beside the
// destination, which is synced and only then given its name.
//
// Error policy: as Files.h: each function does all it says or throws
// FileError naming the file and what was being done; on a failure the
// temporary file is already removed.

// Copies `source` into a new hidden temporary file in `folder`; answers its
// path. The caller gives it its name (or removes it).
std::filesystem::path copyToTemporary(const std::filesystem::path& source, const std::filesystem::path& folder);

// Copies `source` to `wanted`, or when that name is taken to the first free
// "name (2).ext", "name (3).ext", ... beside it; an existing file is never
// replaced. Answers the name written.
std::filesystem::path copyUnderFreeName(const std::filesystem::path& source, const std::filesystem::path& wanted);

}  // namespace tempello::files
