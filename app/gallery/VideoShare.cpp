#include "app/gallery/VideoShare.h"

#include "platform/base/FileCopy.h"
#include "platform/base/Files.h"

#include <string>

namespace tempello {

namespace fs = std::filesystem;

namespace {

// The files a share made; removed with their owner, however the share ends.
class ShareCopies {
 public:
  ShareCopies() = default;
  ShareCopies(const ShareCopies&) = delete;
  ShareCopies& operator=(const ShareCopies&) = delete;
  ~ShareCopies() {
    for (const fs::path& file : files_) {
      try {
        files::removeName(file);
      } catch (const files::FileError&) {
        // Best effort (see the header): the next share replaces it.
      }
    }
  }
  void add(const fs::path& file) { files_.push_back(file); }
  // The last file added now has the name `renamed`.
  void renamedLast(const fs::path& renamed) { files_.back() = renamed; }
  const std::vector<fs::path>& files() const { return files_; }

 private:
  std::vector<fs::path> files_;
};

}  // namespace

fs::path shareFileName(std::size_t position) {
  return position == 0 ? fs::path("tmpVideo.mov") : fs::path("tmpVideo-" + std::to_string(position + 1) + ".mov");
}

std::optional<ShareFailure> shareVideos(const std::vector<fs::path>& sources, const fs::path& documentsFolder,
                                        const PresentShare& present) {
  if (sources.empty()) return ShareFailure{{}, QStringLiteral("no video to share")};
  ShareCopies copies;
  for (std::size_t position = 0; position < sources.size(); ++position) {
    const fs::path& source = sources[position];
    try {
      copies.add(files::copyToTemporary(source, documentsFolder));
      const fs::path shared = documentsFolder / shareFileName(position);
      files::replaceFile(copies.files().back(), shared);
      copies.renamedLast(shared);
    } catch (const files::FileError& error) {
      return ShareFailure{source, QString::fromStdString(error.what())};
    }
  }
  present(copies.files());
  return std::nullopt;
}

}  // namespace tempello
