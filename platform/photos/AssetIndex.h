#pragma once

#include "platform/photos/Database.h"
#include "platform/photos/Outcome.h"
#include "platform/photos/PhotoLibrary.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tempello::photos {

// One item of the index and its movie, named relative to the library folder.
struct IndexedAsset {
  Asset asset;
  QString fileName;
};

// The SQLite index of the library: one row per item. Several library objects,
// in this process or others, may share the file. Safe to use from any thread.
// The file is opened on first use, and again after a failure to open it.
//
// After each change is committed a signal file next to the index is written,
// so that other library objects know when to look again: the journal alone
// is written before the commit becomes visible.
class AssetIndex {
 public:
  explicit AssetIndex(std::filesystem::path file);

  static std::filesystem::path signalFileOf(const std::filesystem::path& indexFile);

  Outcome<> insert(const IndexedAsset& item);
  // Every video, newest first; items made at the same moment, last stored first.
  Outcome<std::vector<Asset>> videosNewestFirst();
  Outcome<std::optional<IndexedAsset>> find(const QString& localIdentifier);
  // Flips the favourite flag; answers the item as it is now, none if it is not indexed.
  Outcome<std::optional<Asset>> toggleFavorite(const QString& localIdentifier);
  // Removes the rows in one transaction; answers those that were there.
  Outcome<std::vector<IndexedAsset>> remove(const std::vector<QString>& localIdentifiers);
  // Whether another connection (another library object or process) committed a
  // change since the last call.
  bool changedElsewhere();

 private:
  Outcome<Database*> connection();
  Outcome<std::int64_t> dataVersion();
  void signalCommit() const;

  std::filesystem::path file_;
  std::mutex mutex_;
  std::unique_ptr<Database> database_;
  std::int64_t seenDataVersion_ = 0;
};

}  // namespace tempello::photos
