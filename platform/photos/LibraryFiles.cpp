/*
 * Puts movies into the library folder so that a store can still be undone, and keeps file names
 * below that folder. place() links or copies the source under a free name and returns an object
 * that answers for the new file until commit(); destroyed before that, it deletes the file again.
 * The caller therefore writes the index row between place() and commit().
 */
#include "platform/photos/LibraryFiles.h"

#include "platform/base/Files.h"
#include "platform/base/Log.h"

#include <QUuid>

#include <vector>

namespace tempello::photos {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kCopyChunk = 1 << 20;

Failure failureOf(const files::FileError& error) { return Failure{QString::fromStdString(error.what())}; }

// Copies the bytes to a hidden temporary name and flushes them to the disk,
// so that the copy is complete before it gets its name.
fs::path copyIntoFolder(const fs::path& source, const fs::path& folder) {
  // The temporary lies in the library folder itself, so the later rename stays within one
  // directory.
  const fs::path temporary =
      folder / (".incoming-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString() + ".partial");
  // Opened before the temporary is created: an unreadable source leaves nothing to clean up.
  const files::UniqueFd in = files::openForReading(source);
  files::UniqueFd out = files::createExclusive(temporary);
  try {
    std::vector<char> buffer(kCopyChunk);
    while (const std::size_t got = files::readSome(in.get(), buffer.data(), buffer.size(), source))
      files::writeAll(out.get(), buffer.data(), got, temporary);
    files::syncFile(out.get(), temporary);
    out.reset();
    const fs::path placed = files::renameUnderFreeName(temporary, folder / source.filename());
    // The bytes were flushed above; the new name is an entry of the folder, which is flushed
    // separately.
    files::syncFolder(folder);
    return placed;
  } catch (const files::FileError&) {
    out.reset();
    std::error_code ignored;
    fs::remove(temporary, ignored);
    throw;
  }
}

bool isUsableName(const fs::path& name) { return !name.empty() && name != "." && name != ".."; }

}  // namespace

std::optional<fs::path> fileInFolder(const fs::path& folder, const fs::path& relativeName) {
  // Normalising first lets "a/../b.mov" pass as "b.mov", while "../b.mov" keeps its ".." and is
  // refused below; "a/" fails for its empty last part.
  const fs::path relative = relativeName.lexically_normal();
  if (relativeName.empty() || relative.is_absolute() || relative.has_root_name() || relative.has_root_directory())
    return std::nullopt;
  for (const auto& part : relative)
    if (part == "..") return std::nullopt;
  if (!isUsableName(relative.filename())) return std::nullopt;
  return folder / relative;
}

Outcome<PlacedFile> PlacedFile::place(const fs::path& source, const fs::path& folder, bool moveSource) {
  if (!isUsableName(source.filename()))
    return Failure{QStringLiteral("not a file name: %1").arg(QString::fromStdString(source.string()))};
  try {
    if (files::isSymbolicLink(source))
      return Failure{QStringLiteral("not storing a symbolic link: %1").arg(QString::fromStdString(source.string()))};
    if (moveSource) {
      // A failure here is not reported: the copy below is tried instead, and its own error counts.
      try {
        return PlacedFile(files::linkUnderFreeName(source, folder / source.filename()), source);
      } catch (const files::FileError&) {
        // Another file system, or one without links: copy, and remove the source at commit.
      }
    }
    return PlacedFile(copyIntoFolder(source, folder), moveSource ? std::optional(source) : std::nullopt);
  } catch (const files::FileError& error) {
    return failureOf(error);
  }
}

PlacedFile::PlacedFile(fs::path placed, std::optional<fs::path> sourceToRemove)
    : placed_(std::move(placed)), sourceToRemove_(std::move(sourceToRemove)) {}

// The moved-from object must stop being pending, or its destructor would delete the file the new
// object now answers for.
PlacedFile::PlacedFile(PlacedFile&& other) noexcept
    : placed_(std::move(other.placed_)),
      sourceToRemove_(std::move(other.sourceToRemove_)),
      pending_(std::exchange(other.pending_, false)) {}

PlacedFile::~PlacedFile() {
  if (!pending_) return;
  std::error_code error;
  fs::remove(placed_, error);
  if (error) logLine("photo library: cannot take back " + placed_.string() + ": " + error.message());
}

std::string PlacedFile::fileName() const { return placed_.filename().native(); }

void PlacedFile::commit() {
  // Cleared first, so the stored file stays even when removing the source fails; that failure is
  // only logged.
  pending_ = false;
  if (!sourceToRemove_) return;
  std::error_code error;
  fs::remove(*sourceToRemove_, error);
  if (error) logLine("photo library: stored, but cannot remove " + sourceToRemove_->string() + ": " + error.message());
}

}  // namespace tempello::photos
