#include "platform/photos/AssetIndex.h"

#include "platform/base/Log.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tempello::photos {

namespace {

// Another process holding the write lock is waited for this long.
constexpr std::chrono::milliseconds kBusyTimeout{5000};

constexpr const char* kSchema = R"sql(
  CREATE TABLE IF NOT EXISTS assets (
    id INTEGER PRIMARY KEY,
    local_identifier TEXT NOT NULL UNIQUE,
    media_type INTEGER NOT NULL,
    creation_date INTEGER NOT NULL,  -- milliseconds since 1970, UTC
    duration REAL NOT NULL,          -- seconds
    is_favorite INTEGER NOT NULL DEFAULT 0,
    file_name TEXT NOT NULL          -- relative to the library folder
  );
  CREATE INDEX IF NOT EXISTS assets_newest_first ON assets (creation_date DESC, id DESC);
)sql";

constexpr const char* kAssetColumns = "local_identifier, media_type, creation_date, duration, is_favorite, file_name";

IndexedAsset readRow(const Statement& row) {
  IndexedAsset item;
  item.asset.localIdentifier = row.text(0);
  item.asset.mediaType = static_cast<MediaType>(row.integer(1));
  item.asset.creationDate = QDateTime::fromMSecsSinceEpoch(row.integer(2), Qt::UTC);
  item.asset.duration = row.real(3);
  item.asset.isFavorite = row.integer(4) != 0;
  item.fileName = row.text(5);
  return item;
}

Outcome<std::optional<IndexedAsset>> findIn(Database& db, const QString& localIdentifier) {
  static const std::string sql =
      std::string("SELECT ") + kAssetColumns + " FROM assets WHERE local_identifier = ?1";
  auto query = db.prepare(sql.c_str());
  if (!query.ok()) return Failure{query.error()};
  query.value().bind(1, localIdentifier);
  auto row = query.value().step();
  if (!row.ok()) return Failure{row.error()};
  if (!row.value()) return std::optional<IndexedAsset>();
  return std::optional(readRow(query.value()));
}

// Runs `work` between BEGIN IMMEDIATE and COMMIT; rolls back when it fails.
template <typename T, typename Work>
Outcome<T> inTransaction(Database& db, Work work) {
  if (auto begun = db.execute("BEGIN IMMEDIATE"); !begun.ok()) return Failure{begun.error()};
  Outcome<T> result = work();
  if (!result.ok()) {
    (void)db.execute("ROLLBACK");
    return result;
  }
  if (auto committed = db.execute("COMMIT"); !committed.ok()) {
    (void)db.execute("ROLLBACK");
    return Failure{committed.error()};
  }
  return result;
}

}  // namespace

AssetIndex::AssetIndex(std::filesystem::path file) : file_(std::move(file)) {}

std::filesystem::path AssetIndex::signalFileOf(const std::filesystem::path& indexFile) {
  return indexFile.string() + "-changed";
}

// Opening for writing and closing is the signal; the file stays empty.
void AssetIndex::signalCommit() const {
  const std::filesystem::path signal = signalFileOf(file_);
  const int fd = ::open(signal.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    logLine("photo library: cannot signal a change in " + signal.string() + ": " + std::strerror(errno));
    return;
  }
  ::close(fd);
}

Outcome<Database*> AssetIndex::connection() {
  if (database_) return database_.get();
  auto opened = Database::open(file_, kBusyTimeout);
  if (!opened.ok()) return Failure{QStringLiteral("cannot open the library index: ") + opened.error()};
  if (auto schema = opened.value()->execute(kSchema); !schema.ok())
    return Failure{QStringLiteral("cannot prepare the library index: ") + schema.error()};
  database_ = std::move(opened.value());
  if (auto version = dataVersion(); version.ok()) seenDataVersion_ = version.value();
  return database_.get();
}

Outcome<std::int64_t> AssetIndex::dataVersion() {
  auto query = database_->prepare("PRAGMA data_version");
  if (!query.ok()) return Failure{query.error()};
  auto row = query.value().step();
  if (!row.ok()) return Failure{row.error()};
  return query.value().integer(0);
}

Outcome<> AssetIndex::insert(const IndexedAsset& item) {
  std::lock_guard lock(mutex_);
  auto db = connection();
  if (!db.ok()) return Failure{db.error()};
  auto statement = db.value()->prepare(
      "INSERT INTO assets (local_identifier, media_type, creation_date, duration, is_favorite, file_name) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  if (!statement.ok()) return Failure{statement.error()};
  statement.value()
      .bind(1, item.asset.localIdentifier)
      .bind(2, static_cast<std::int64_t>(item.asset.mediaType))
      .bind(3, static_cast<std::int64_t>(item.asset.creationDate.toMSecsSinceEpoch()))
      .bind(4, item.asset.duration)
      .bind(5, static_cast<std::int64_t>(item.asset.isFavorite ? 1 : 0))
      .bind(6, item.fileName);
  auto inserted = statement.value().run();
  if (inserted.ok()) signalCommit();
  return inserted;
}

Outcome<std::vector<Asset>> AssetIndex::videosNewestFirst() {
  std::lock_guard lock(mutex_);
  auto db = connection();
  if (!db.ok()) return Failure{db.error()};
  static const std::string sql = std::string("SELECT ") + kAssetColumns +
                                 " FROM assets WHERE media_type = ?1 ORDER BY creation_date DESC, id DESC";
  auto query = db.value()->prepare(sql.c_str());
  if (!query.ok()) return Failure{query.error()};
  query.value().bind(1, static_cast<std::int64_t>(MediaType::video));
  std::vector<Asset> videos;
  for (;;) {
    auto row = query.value().step();
    if (!row.ok()) return Failure{row.error()};
    if (!row.value()) return videos;
    videos.push_back(readRow(query.value()).asset);
  }
}

Outcome<std::optional<IndexedAsset>> AssetIndex::find(const QString& localIdentifier) {
  std::lock_guard lock(mutex_);
  auto db = connection();
  if (!db.ok()) return Failure{db.error()};
  return findIn(*db.value(), localIdentifier);
}

Outcome<std::optional<Asset>> AssetIndex::toggleFavorite(const QString& localIdentifier) {
  std::lock_guard lock(mutex_);
  auto db = connection();
  if (!db.ok()) return Failure{db.error()};
  Database& database = *db.value();
  auto flipped = inTransaction<std::optional<Asset>>(database, [&]() -> Outcome<std::optional<Asset>> {
    auto update = database.prepare("UPDATE assets SET is_favorite = NOT is_favorite WHERE local_identifier = ?1");
    if (!update.ok()) return Failure{update.error()};
    if (auto done = update.value().bind(1, localIdentifier).run(); !done.ok()) return Failure{done.error()};
    auto found = findIn(database, localIdentifier);
    if (!found.ok()) return Failure{found.error()};
    if (!found.value()) return std::optional<Asset>();
    return std::optional(found.value()->asset);
  });
  if (flipped.ok() && flipped.value()) signalCommit();
  return flipped;
}

Outcome<std::vector<IndexedAsset>> AssetIndex::remove(const std::vector<QString>& localIdentifiers) {
  std::lock_guard lock(mutex_);
  auto db = connection();
  if (!db.ok()) return Failure{db.error()};
  Database& database = *db.value();
  auto removed = inTransaction<std::vector<IndexedAsset>>(database, [&]() -> Outcome<std::vector<IndexedAsset>> {
    std::vector<IndexedAsset> rows;
    for (const QString& identifier : localIdentifiers) {
      auto found = findIn(database, identifier);
      if (!found.ok()) return Failure{found.error()};
      if (!found.value()) continue;
      auto erase = database.prepare("DELETE FROM assets WHERE local_identifier = ?1");
      if (!erase.ok()) return Failure{erase.error()};
      if (auto done = erase.value().bind(1, identifier).run(); !done.ok()) return Failure{done.error()};
      rows.push_back(std::move(*found.value()));
    }
    return rows;
  });
  if (removed.ok() && !removed.value().empty()) signalCommit();
  return removed;
}

bool AssetIndex::changedElsewhere() {
  std::lock_guard lock(mutex_);
  if (!database_) return connection().ok();  // first contact: whatever is there is news
  auto version = dataVersion();
  if (!version.ok() || version.value() == seenDataVersion_) return false;
  seenDataVersion_ = version.value();
  return true;
}

}  // namespace tempello::photos
