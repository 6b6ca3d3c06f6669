/*
 * Forwards to the shared file helpers, with the calls that touch files run inside asMediaError so
 * a files::FileError leaves as a MediaError.
 */
#include "platform/media/DurableFiles.h"

#include <fcntl.h>

namespace tempello::media {

namespace fs = std::filesystem;

CreatedFile createFileWithFreeName(const fs::path& wanted) {
  return asMediaError([&] { return files::createWithFreeName(wanted); });
}

void syncFile(int fd) {
  asMediaError([&] { files::syncFile(fd, "the movie"); });
}

void syncPath(const fs::path& path) {
  asMediaError([&] {
    // is_directory gives false for a missing path, which therefore reaches openForReading.
    if (fs::is_directory(path)) {
      files::syncFolder(path);
    } else {
      // The temporary holding the descriptor lives until this full expression ends, so it outlasts
      // the sync.
      files::syncFile(files::openForReading(path).get(), path);
    }
  });
}

void replaceFile(const fs::path& replacement, const fs::path& target) {
  asMediaError([&] { files::replaceFile(replacement, target); });
}

std::string errnoText(int code) { return files::errnoText(code); }

}  // namespace tempello::media
