/*
 * Lists the plain files of a folder with their device and inode numbers, which tell a new file
 * from a further hard link to a known one. planReconcile() touches no file: it splits the names
 * that have no row into files to index and extra links.
 */
#include "platform/photos/FolderReconcile.h"

#include "platform/base/SystemCalls.h"

#include <QString>

#include <algorithm>
#include <set>
#include <utility>

namespace tempello::photos {

namespace fs = std::filesystem;

Outcome<std::vector<FolderFile>> listFolder(const fs::path& folder) {
  std::vector<FolderFile> found;
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
    const fs::path& file = entries->path();
    const std::string name = file.filename().native();
    if (name.starts_with(".")) continue;
    struct stat status {};
    // Gone meanwhile, or not a plain file of its own: not a movie of the library.
    if (files::systemCalls().lstat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
    found.push_back({name, status.st_dev, status.st_ino});
  }
  // A listing cut short by an error is dropped whole, so a partial one is not taken for the
  // folder's content.
  if (error)
    return Failure{QStringLiteral("cannot read the library folder %1: %2")
                       .arg(QString::fromStdString(folder.string()), QString::fromStdString(error.message()))};
  // Directory order is unspecified; sorting makes the first name win when several links are new.
  std::sort(found.begin(), found.end(), [](const FolderFile& a, const FolderFile& b) { return a.name < b.name; });
  return found;
}

std::optional<std::string> linkInFolder(const fs::path& folder, const fs::path& file) {
  struct stat status {};
  // With a single link there is no other name to find, so the folder is not read.
  if (files::systemCalls().lstat(file.c_str(), &status) != 0 || status.st_nlink < 2) return std::nullopt;
  auto listed = listFolder(folder);
  if (!listed.ok()) return std::nullopt;
  for (const FolderFile& candidate : listed.value())
    if (candidate.device == status.st_dev && candidate.inode == status.st_ino) return candidate.name;
  return std::nullopt;
}

ReconcilePlan planReconcile(const std::vector<FolderFile>& files, const std::unordered_set<std::string>& rowNames) {
  std::set<std::pair<dev_t, ino_t>> kept;  // the files the index names, or will
  // Finished before the next loop: if a.mp4 and b.mp4 share an inode and a row names b.mp4, a.mp4
  // is met first but must still become an extra link.
  for (const FolderFile& file : files)
    if (rowNames.contains(file.name)) kept.insert({file.device, file.inode});
  ReconcilePlan plan;
  for (const FolderFile& file : files) {
    if (rowNames.contains(file.name)) continue;
    if (kept.insert({file.device, file.inode}).second)
      plan.toIndex.push_back(file.name);
    else
      plan.extraLinks.push_back(file.name);
  }
  return plan;
}

}  // namespace tempello::photos
