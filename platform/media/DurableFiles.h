#pragma once

#include "platform/base/Files.h"
#include "platform/media/MediaError.h"

#include <filesystem>
#include <string>

namespace tempello::media {

// The file helpers of platform/base/Files.h under the names this folder uses,
// with failures as MediaError (this folder's error policy, MediaError.h).

using files::CreatedFile;
using files::UniqueFd;

// Creates `wanted`, or if that name is taken "name-2.ext", "name-3.ext", ...,
// exclusively and never through a symbolic link, so that two writers never
// share a file even in two processes. Throws MediaError when the folder does
// not take new files.
CreatedFile createFileWithFreeName(const std::filesystem::path& wanted);

// Forces a file's contents, or a folder's entries, onto the disk.
void syncFile(int fd);
void syncPath(const std::filesystem::path& path);

// Moves `replacement` over `target` (in the same folder) in one step, durably.
// Throws MediaError.
void replaceFile(const std::filesystem::path& replacement, const std::filesystem::path& target);

std::string errnoText(int code);

// Runs `work`, turning a files::FileError into a MediaError with its message.
template <typename Work>
auto asMediaError(Work work) -> decltype(work()) {
  try {
    return work();
  } catch (const files::FileError& error) {
    throw MediaError(error.what());
  }
}

}  // namespace tempello::media
