#include "platform/photos/AssetIndex.h"

#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/media/MovieDate.h"
#include "platform/media/MovieProbe.h"

#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <sys/file.h>
#include <sys/stat.h>

namespace tempello::photos {

namespace {

// Another process holding the write lock is waited for this long.
constexpr std::chrono::milliseconds kBusyTimeout{5000};

namespace fs = std::filesystem;

// Layout 1 keeps file names as the bytes they are on disk (a BLOB); layout 0
// (user_version 0) kept them as UTF-8 text.
constexpr int kLayout = 1;

constexpr const char* kSchema = R"sql(
  CREATE TABLE assets (
    id INTEGER PRIMARY KEY,
    local_identifier TEXT NOT NULL UNIQUE,
    media_type INTEGER NOT NULL,
    creation_date INTEGER NOT NULL,  -- milliseconds since 1970, UTC
    duration REAL NOT NULL,          -- seconds
    is_favorite INTEGER NOT NULL DEFAULT 0,
    file_name BLOB NOT NULL          -- relative to the library folder, its bytes on disk
  );
  CREATE INDEX assets_newest_first ON assets (creation_date DESC, id DESC);
  PRAGMA user_version = 1;
)sql";

constexpr const char* kFromLayout0 = R"sql(
  UPDATE assets SET file_name = CAST(file_name AS BLOB) WHERE typeof(file_name) = 'text';
  PRAGMA user_version = 1;
)sql";

constexpr const char* kAssetColumns = "local_identifier, media_type, creation_date, duration, is_favorite, file_name";

IndexedAsset readRow(const Statement& row) {
  IndexedAsset item;
  item.asset.localIdentifier = row.text(0);
  item.asset.mediaType = static_cast<MediaType>(row.integer(1));
  item.asset.creationDate = QDateTime::fromMSecsSinceEpoch(row.integer(2), Qt::UTC);
  item.asset.duration = row.real(3);
  item.asset.isFavorite = row.integer(4) != 0;
  item.fileName = row.bytes(5);
  return item;
}

Outcome<std::optional<IndexedAsset>> findIn(Database& db, const QString& localIdentifier) {
  static const std::string sql =
      std::string("SELECT ") + kAssetColumns + " FROM assets WHERE local_identifier = ?1";
  auto query = db.prepare(sql.c_str());
  if (!query.ok()) return query.failure();
  query.value().bind(1, localIdentifier);
  auto row = query.value().step();
  if (!row.ok()) return row.failure();
  if (!row.value()) return std::optional<IndexedAsset>();
  return std::optional(readRow(query.value()));
}

// Runs `work` between BEGIN IMMEDIATE and COMMIT; rolls back when it fails.
template <typename T, typename Work>
Outcome<T> inTransaction(Database& db, Work work) {
  if (auto begun = db.execute("BEGIN IMMEDIATE"); !begun.ok()) return begun.failure();
  Outcome<T> result = work();
  if (!result.ok()) {
    (void)db.execute("ROLLBACK");
    return result;
  }
  if (auto committed = db.execute("COMMIT"); !committed.ok()) {
    (void)db.execute("ROLLBACK");
    return committed.failure();
  }
  return result;
}


Outcome<std::int64_t> singleInteger(Database& db, const char* sql) {
  auto query = db.prepare(sql);
  if (!query.ok()) return query.failure();
  auto row = query.value().step();
  if (!row.ok()) return row.failure();
  return query.value().integer(0);
}

Outcome<> insertRow(Database& db, const IndexedAsset& item) {
  auto statement = db.prepare(
      "INSERT INTO assets (local_identifier, media_type, creation_date, duration, is_favorite, file_name) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  if (!statement.ok()) return statement.failure();
  statement.value()
      .bind(1, item.asset.localIdentifier)
      .bind(2, static_cast<std::int64_t>(item.asset.mediaType))
      .bind(3, static_cast<std::int64_t>(item.asset.creationDate.toMSecsSinceEpoch()))
      .bind(4, item.asset.duration)
      .bind(5, static_cast<std::int64_t>(item.asset.isFavorite ? 1 : 0))
      .bindBytes(6, item.fileName);
  return statement.value().run();
}

// The files in the library folder that may be movies: plain files, not hidden
// (a copy on its way in is), not links.
Outcome<std::vector<fs::path>> filesIn(const fs::path& folder) {
  std::vector<fs::path> found;
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
    const fs::path& file = entries->path();
    std::error_code ignored;
    if (entries->symlink_status(ignored).type() == fs::file_type::regular && !file.filename().string().starts_with("."))
      found.push_back(file);
  }
  if (error)
    return Failure{QStringLiteral("cannot read the library folder %1: %2")
                       .arg(QString::fromStdString(folder.string()), QString::fromStdString(error.message()))};
  return found;
}

// The items the movies in the folder make, oldest first.
std::vector<IndexedAsset> itemsOf(const std::vector<fs::path>& files) {
  std::vector<IndexedAsset> items;
  for (const fs::path& file : files) {
    const auto info = media::probeMovie(file);
    if (!info) continue;  // not a movie
    IndexedAsset item;
    item.asset.localIdentifier = QUuid::createUuid().toString(QUuid::WithoutBraces);
    item.asset.mediaType = MediaType::video;
    item.asset.creationDate = QDateTime::fromMSecsSinceEpoch(media::captureDateOf(file).toMSecsSinceEpoch(), Qt::UTC);
    item.asset.duration = info->durationSeconds;
    item.fileName = file.filename().native();
    items.push_back(std::move(item));
  }
  std::stable_sort(items.begin(), items.end(),
                   [](const auto& a, const auto& b) { return a.asset.creationDate < b.asset.creationDate; });
  return items;
}

// Opens the index and brings its layout up to date; when it is new and
// `rebuildFrom` lists movies, indexes them. Answers how many were indexed.
Outcome<std::unique_ptr<Database>> openPrepared(const fs::path& file, const std::vector<fs::path>* rebuildFrom,
                                                std::size_t* rebuilt) {
  auto opened = Database::open(file, kBusyTimeout);
  if (!opened.ok()) return opened.failure();
  Database& db = *opened.value();
  auto check = db.prepare("PRAGMA quick_check(1)");
  if (!check.ok()) return check.failure();
  auto verdict = check.value().step();
  if (!verdict.ok()) return verdict.failure();
  if (verdict.value() && check.value().text(0) != QLatin1String("ok"))
    return Failure{QStringLiteral("damaged: ") + check.value().text(0), true};
  auto prepared = inTransaction<std::monostate>(db, [&]() -> Outcome<> {
    auto tables = singleInteger(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'assets'");
    if (!tables.ok()) return tables.failure();
    if (tables.value() != 0) {
      auto layout = singleInteger(db, "PRAGMA user_version");
      if (!layout.ok()) return layout.failure();
      return layout.value() < kLayout ? db.execute(kFromLayout0) : success();
    }
    if (auto created = db.execute(kSchema); !created.ok()) return created;
    if (!rebuildFrom) return success();
    for (const IndexedAsset& item : itemsOf(*rebuildFrom)) {
      if (auto inserted = insertRow(db, item); !inserted.ok()) return inserted;
      ++*rebuilt;
    }
    return success();
  });
  if (!prepared.ok()) return prepared.failure();
  return std::move(opened.value());
}

// Moves a damaged or lost index out of the way with its write-ahead log (which
// must not be replayed into the new one); the shared-memory index is derived
// and goes.
fs::path setAside(const fs::path& file) {
  const fs::path aside = files::renameAside(file, "corrupt");
  const fs::path log = file.string() + "-wal";
  std::error_code error;
  if (fs::exists(fs::symlink_status(log, error))) fs::rename(log, aside.string() + "-wal", error);
  fs::remove(file.string() + "-shm", error);
  return aside;
}

}  // namespace

AssetIndex::AssetIndex(fs::path file, fs::path libraryFolder)
    : file_(std::move(file)), folder_(std::move(libraryFolder)) {}

fs::path AssetIndex::signalFileOf(const fs::path& indexFile) { return indexFile.string() + "-changed"; }

fs::path AssetIndex::lockFileOf(const fs::path& indexFile) { return indexFile.string() + "-lock"; }

// Opening for writing and closing is the signal; the file stays empty, and a
// link planted under its name is not followed.
void AssetIndex::signalCommit() const {
  try {
    files::openOrCreate(signalFileOf(file_));
  } catch (const files::FileError& error) {
    logLine(std::string("photo library: cannot signal a change: ") + error.what());
  }
}

template <typename T>
Outcome<T> AssetIndex::noted(Outcome<T> outcome) {
  if (!outcome.ok() && outcome.failure().indexDamaged) database_.reset();
  return outcome;
}

Outcome<Database*> AssetIndex::connection() {
  if (database_) return database_.get();
  auto opened = openRepairing();
  if (!opened.ok())
    return Failure{QStringLiteral("cannot open the library index %1: %2")
                       .arg(QString::fromStdString(file_.string()), opened.error())};
  database_ = std::move(opened.value());
  if (auto version = dataVersion(); version.ok()) seenDataVersion_ = version.value();
  return database_.get();
}

Outcome<std::unique_ptr<Database>> AssetIndex::openRepairing() {
  auto movies = filesIn(folder_);
  if (!movies.ok()) return movies.failure();
  files::UniqueFd lock;
  try {
    lock = files::openOrCreate(lockFileOf(file_));
  } catch (const files::FileError& error) {
    return Failure{QString::fromStdString(error.what())};
  }
  while (::flock(lock.get(), LOCK_EX) != 0) {
    if (errno != EINTR) return Failure{QStringLiteral("cannot lock the index: ") + QString::fromUtf8(std::strerror(errno))};
  }
  std::string why;  // why the index is made again
  std::optional<fs::path> aside;
  try {
    struct stat status {};
    const bool missing = ::lstat(file_.c_str(), &status) != 0 && errno == ENOENT;
    if (!movies.value().empty() && missing) why = "was missing";
    if (!movies.value().empty() && !missing && S_ISREG(status.st_mode) && status.st_size == 0) {
      why = "was empty";
      aside = setAside(file_);
    }
    std::size_t rebuilt = 0;
    auto opened = openPrepared(file_, why.empty() ? nullptr : &movies.value(), &rebuilt);
    if (!opened.ok() && opened.failure().indexDamaged) {
      why = "was damaged (" + opened.error().toStdString() + ")";
      aside = setAside(file_);
      opened = openPrepared(file_, &movies.value(), &rebuilt);
    }
    if (opened.ok() && !why.empty())
      logLine("photo library: the index " + file_.string() + " " + why +
              (aside ? "; set aside as " + aside->string() : std::string()) + "; made again from the " +
              std::to_string(rebuilt) + " movie(s) in " + folder_.string());
    return opened;
  } catch (const files::FileError& error) {
    return Failure{QString::fromStdString(error.what())};
  }
}

Outcome<std::int64_t> AssetIndex::dataVersion() {
  auto query = database_->prepare("PRAGMA data_version");
  if (!query.ok()) return query.failure();
  auto row = query.value().step();
  if (!row.ok()) return row.failure();
  return query.value().integer(0);
}

Outcome<> AssetIndex::ready() {
  std::lock_guard lock(mutex_);
  auto db = connection();
  if (!db.ok()) return db.failure();
  return success();
}

Outcome<> AssetIndex::insert(const IndexedAsset& item) {
  std::lock_guard lock(mutex_);
  auto db = connection();
  if (!db.ok()) return db.failure();
  Database& database = *db.value();
  auto inserted = noted(inTransaction<std::monostate>(database, [&]() -> Outcome<> {
    // An index made again while the movie was being placed has a row for it already.
    auto earlier = database.prepare("DELETE FROM assets WHERE file_name = ?1");
    if (!earlier.ok()) return earlier.failure();
    if (auto done = earlier.value().bindBytes(1, item.fileName).run(); !done.ok()) return done;
    return insertRow(database, item);
  }));
  if (inserted.ok()) signalCommit();
  return inserted;
}

Outcome<std::vector<Asset>> AssetIndex::videosNewestFirst() {
  std::lock_guard lock(mutex_);
  auto db = connection();
  if (!db.ok()) return db.failure();
  return noted(readVideos(*db.value()));
}

Outcome<std::vector<Asset>> AssetIndex::readVideos(Database& db) {
  static const std::string sql = std::string("SELECT ") + kAssetColumns +
                                 " FROM assets WHERE media_type = ?1 ORDER BY creation_date DESC, id DESC";
  auto query = db.prepare(sql.c_str());
  if (!query.ok()) return query.failure();
  query.value().bind(1, static_cast<std::int64_t>(MediaType::video));
  std::vector<Asset> videos;
  for (;;) {
    auto row = query.value().step();
    if (!row.ok()) return row.failure();
    if (!row.value()) return videos;
    videos.push_back(readRow(query.value()).asset);
  }
}

Outcome<std::optional<IndexedAsset>> AssetIndex::find(const QString& localIdentifier) {
  std::lock_guard lock(mutex_);
  auto db = connection();
  if (!db.ok()) return db.failure();
  return noted(findIn(*db.value(), localIdentifier));
}

Outcome<std::optional<Asset>> AssetIndex::toggleFavorite(const QString& localIdentifier) {
  std::lock_guard lock(mutex_);
  auto db = connection();
  if (!db.ok()) return db.failure();
  Database& database = *db.value();
  auto flipped = inTransaction<std::optional<Asset>>(database, [&]() -> Outcome<std::optional<Asset>> {
    auto update = database.prepare("UPDATE assets SET is_favorite = NOT is_favorite WHERE local_identifier = ?1");
    if (!update.ok()) return update.failure();
    if (auto done = update.value().bind(1, localIdentifier).run(); !done.ok()) return done.failure();
    auto found = findIn(database, localIdentifier);
    if (!found.ok()) return found.failure();
    if (!found.value()) return std::optional<Asset>();
    return std::optional(found.value()->asset);
  });
  if (flipped.ok() && flipped.value()) signalCommit();
  return noted(std::move(flipped));
}

Outcome<std::vector<IndexedAsset>> AssetIndex::remove(const std::vector<QString>& localIdentifiers) {
  std::lock_guard lock(mutex_);
  auto db = connection();
  if (!db.ok()) return db.failure();
  Database& database = *db.value();
  auto removed = inTransaction<std::vector<IndexedAsset>>(database, [&]() -> Outcome<std::vector<IndexedAsset>> {
    std::vector<IndexedAsset> rows;
    for (const QString& identifier : localIdentifiers) {
      auto found = findIn(database, identifier);
      if (!found.ok()) return found.failure();
      if (!found.value()) continue;
      auto erase = database.prepare("DELETE FROM assets WHERE local_identifier = ?1");
      if (!erase.ok()) return erase.failure();
      if (auto done = erase.value().bind(1, identifier).run(); !done.ok()) return done.failure();
      rows.push_back(std::move(*found.value()));
    }
    return rows;
  });
  if (removed.ok() && !removed.value().empty()) signalCommit();
  return noted(std::move(removed));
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
