#include "cli/LibraryExport.h"

#include "platform/base/FileCopy.h"
#include "platform/base/Files.h"
#include "platform/base/PrintableText.h"

#include <iostream>

namespace tempello::cli {

int exportVideos(const std::vector<const LibraryVideo*>& videos, const std::filesystem::path& folder) {
  for (const LibraryVideo* video : videos) {
    if (!video->file) {
      std::cerr << "tempello library: video " << video->id << " has no file to export (it is gone)" << std::endl;
      return 1;
    }
  }
  for (const LibraryVideo* video : videos) {
    try {
      const std::filesystem::path written = files::copyUnderFreeName(*video->file, folder / video->file->filename());
      std::cout << printableName(written.native()) << std::endl;
    } catch (const files::FileError& error) {
      std::cerr << "tempello library: cannot export " << printableName(video->file->native()) << ": "
                << printableName(error.what()) << std::endl;
      return 1;
    }
  }
  return 0;
}

}  // namespace tempello::cli
