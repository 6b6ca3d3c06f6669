#pragma once

#include "platform/photos/Database.h"
#include "platform/photos/IndexLock.h"
#include "platform/photos/Outcome.h"
#include "platform/photos/PhotoLibrary.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tempello::photos {

// One item of the index and its movie, named relative to the library folder.
struct IndexedAsset {
  Asset asset;
  std::string fileName;  // the name's bytes as they are on disk (not always UTF-8)
};

// The SQLite index of the library: one row per item. Several library objects,
// in this process or others, may share the file. Safe to use from any thread.
// The file is opened on first use, and again after a failure to open it or
// after SQLite found it damaged.
//
// The index is a cache of the movies in the library folder, and never hides
// one. Every commit is checkpointed, so the index file itself holds every row
// and its write-ahead log is empty between changes. At every opening the index
// is reconciled with the folder (FolderReconcile.h): movies that no row names
// are indexed, dated by their capture (media::captureDateOf), durations probed;
// a further link to a movie already indexed is removed; rows whose file is gone
// stay (the movie is shown missing). When the index is lost (missing, or of 0
// bytes, while the folder holds movies), damaged (not an SQLite database, or
// failing SQLite's check) or lost its table with its write-ahead log, it is set
// aside, never deleted ("<index>.corrupt-<n>"), and made again the same way
// from the folder (favourites cleared). One console line says what was done.
// Processes open the index one at a time, under a lock file "<index>-lock"
// (IndexLock.h: a wait is said after a second, given up after a limit), so only
// one of them repairs it.
//
// Opening fails (the failure reaches every call) when the folder cannot be
// read, the lock is not had in time or the index cannot be opened or created
// (a full disk...). After close() every call fails.
//
// After each change is committed a signal file next to the index is written,
// so that other library objects know when to look again: the journal alone
// is written before the commit becomes visible.
class AssetIndex {
 public:
  AssetIndex(std::filesystem::path file, std::filesystem::path libraryFolder,
             std::chrono::milliseconds lockWaitLimit);

  static std::filesystem::path signalFileOf(const std::filesystem::path& indexFile);
  static std::filesystem::path lockFileOf(const std::filesystem::path& indexFile);

  // Opens the index (repairing it) if it is not open yet.
  Outcome<> ready();
  // Adds the item; a row an index made again gave its file before is replaced.
  Outcome<> insert(const IndexedAsset& item);
  // Every video, newest first; items made at the same moment, last stored first.
  Outcome<std::vector<Asset>> videosNewestFirst();
  Outcome<std::optional<IndexedAsset>> find(const QString& localIdentifier);
  // The item whose movie has this name in the library folder.
  Outcome<std::optional<IndexedAsset>> findByFileName(const std::string& fileName);
  // Flips the favourite flag; answers the item as it is now, none if it is not indexed.
  Outcome<std::optional<Asset>> toggleFavorite(const QString& localIdentifier);
  // Removes the rows in one transaction; answers those that were there.
  Outcome<std::vector<IndexedAsset>> remove(const std::vector<QString>& localIdentifiers);
  // Whether another connection (another library object or process) committed a
  // change since the last call.
  bool changedElsewhere();
  // Keeps other openings (and their reconciliation) out while it lives, for a
  // change of rows and files together. Call it with the index open (ready()):
  // opening takes the same lock.
  Outcome<IndexLock> holdOpeningsOff();
  // Closes the index for good (the program ends).
  void close();

 private:
  Outcome<Database*> connection();
  Outcome<std::unique_ptr<Database>> openRepairing();
  // Drops the connection when SQLite found the file damaged, so the next call repairs it.
  template <typename T>
  Outcome<T> noted(Outcome<T> outcome);
  Outcome<std::int64_t> dataVersion();
  static Outcome<std::vector<Asset>> readVideos(Database& db);
  void signalCommit() const;

  std::filesystem::path file_;
  std::filesystem::path folder_;
  std::chrono::milliseconds lockWaitLimit_;
  std::mutex mutex_;
  bool closed_ = false;
  std::unique_ptr<Database> database_;
  std::int64_t seenDataVersion_ = 0;
};

}  // namespace tempello::photos
