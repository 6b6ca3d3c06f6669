#pragma once

#include "platform/photos/Outcome.h"

#include <QString>
#include <filesystem>
#include <optional>
#include <string>

namespace tempello::photos {

// Where a file name from the index or from a caller lives in the library
// folder; none when the name is empty, absolute or climbs out of the folder.
std::optional<std::filesystem::path> fileInFolder(const std::filesystem::path& folder,
                                                  const std::filesystem::path& relativeName);

// A movie put into the library folder but not yet indexed. The source is not
// touched until commit(); without a commit the placed file is taken out again,
// so a failed store leaves nothing behind.
class PlacedFile {
 public:
  // Puts `source` into `folder` under its own name, or with "-2", "-3", ... before
  // the extension when that name is taken; no name is ever replaced. A move
  // links the source into the folder (the source goes at commit); a copy, or a
  // move across file systems, copies to a hidden temporary name first and
  // renames it when complete. A source that is a symbolic link is refused.
  static Outcome<PlacedFile> place(const std::filesystem::path& source, const std::filesystem::path& folder,
                                   bool moveSource);

  PlacedFile(PlacedFile&& other) noexcept;
  PlacedFile& operator=(PlacedFile&&) = delete;
  ~PlacedFile();

  // Relative to the folder, as the index keeps it: the name's bytes on disk.
  std::string fileName() const;
  // The item is indexed: the file stays, and a moved source goes away.
  void commit();

 private:
  PlacedFile(std::filesystem::path placed, std::optional<std::filesystem::path> sourceToRemove);

  std::filesystem::path placed_;
  std::optional<std::filesystem::path> sourceToRemove_;
  bool pending_ = true;
};

}  // namespace tempello::photos
