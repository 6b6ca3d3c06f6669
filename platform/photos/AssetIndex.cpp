#include "platform/photos/AssetIndex.h"

#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/media/MovieDate.h"
#include "platform/media/MovieProbe.h"
#include "platform/photos/FolderReconcile.h"
#include "platform/photos/IndexLock.h"

#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <type_traits>
#include <unordered_set>
#include <sys/stat.h>

namespace tempello::photos {

namespace {

// Another process holding the write lock is waited for this long.
constexpr std::chrono::milliseconds kBusyTimeout{5000};

namespace fs = std::filesystem;

// Layout 1 keeps file names as the bytes they are on disk (a BLOB); layout 0
// (user_version 0) kept them as UTF-8 text.
constexpr int kLayout = 1;

// SQL texts are constant arrays, never objects with destructors: a worker may
// still run a statement while the program ends.
constexpr char kSchema[] = R"sql(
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

constexpr char kFromLayout0[] = R"sql(
  UPDATE assets SET file_name = CAST(file_name AS BLOB) WHERE typeof(file_name) = 'text';
  PRAGMA user_version = 1;
)sql";

constexpr char kFindByIdentifier[] =
    "SELECT local_identifier, media_type, creation_date, duration, is_favorite, file_name FROM assets"
    " WHERE local_identifier = ?1";
constexpr char kFindByFileName[] =
    "SELECT local_identifier, media_type, creation_date, duration, is_favorite, file_name FROM assets"
    " WHERE file_name = ?1";
constexpr char kVideosNewestFirst[] =
    "SELECT local_identifier, media_type, creation_date, duration, is_favorite, file_name FROM assets"
    " WHERE media_type = ?1 ORDER BY creation_date DESC, id DESC";
constexpr char kInsert[] =
    "INSERT INTO assets (local_identifier, media_type, creation_date, duration, is_favorite, file_name) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6)";
constexpr char kFileNames[] = "SELECT file_name FROM assets";
// Copies the committed rows into the index file and empties the log, so that
// the file alone holds every row: a log deleted or spoilt later loses nothing.
constexpr char kCheckpoint[] = "PRAGMA wal_checkpoint(TRUNCATE)";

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

// The row that `sql` (kFindByIdentifier or kFindByFileName) finds for `key`.
template <typename Key>
Outcome<std::optional<IndexedAsset>> findOne(Database& db, const char* sql, const Key& key) {
  auto query = db.prepare(sql);
  if (!query.ok()) return query.failure();
  if constexpr (std::is_same_v<Key, QString>)
    query.value().bind(1, key);
  else
    query.value().bindBytes(1, key);
  auto row = query.value().step();
  if (!row.ok()) return row.failure();
  if (!row.value()) return std::optional<IndexedAsset>();
  return std::optional(readRow(query.value()));
}

Outcome<std::optional<IndexedAsset>> findIn(Database& db, const QString& localIdentifier) {
  return findOne(db, kFindByIdentifier, localIdentifier);
}

void checkpoint(Database& db) {
  // Busy readers leave part of the log for the next commit's checkpoint, or the close's.
  if (auto done = db.execute(kCheckpoint); !done.ok())
    logLine("photo library: cannot checkpoint the index: " + done.error().toStdString());
}

// Runs `work` between BEGIN IMMEDIATE and COMMIT, then checkpoints; rolls back when it fails.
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
  checkpoint(db);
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
  auto statement = db.prepare(kInsert);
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

// The items the movies among these files make, oldest first; files that are
// not movies are left out.
std::vector<IndexedAsset> itemsOf(const fs::path& folder, const std::vector<std::string>& names) {
  std::vector<IndexedAsset> items;
  for (const std::string& name : names) {
    const fs::path file = folder / name;
    const auto info = media::probeMovie(file);
    if (!info) continue;  // not a movie
    IndexedAsset item;
    item.asset.localIdentifier = QUuid::createUuid().toString(QUuid::WithoutBraces);
    item.asset.mediaType = MediaType::video;
    item.asset.creationDate = QDateTime::fromMSecsSinceEpoch(media::captureDateOf(file).toMSecsSinceEpoch(), Qt::UTC);
    item.asset.duration = info->durationSeconds;
    item.fileName = name;
    items.push_back(std::move(item));
  }
  std::stable_sort(items.begin(), items.end(),
                   [](const auto& a, const auto& b) { return a.asset.creationDate < b.asset.creationDate; });
  return items;
}

// Opens the index and brings its layout up to date. `createdTable` tells
// whether the table of items had to be made, as in a new index.
Outcome<std::unique_ptr<Database>> openPrepared(const fs::path& file, bool* createdTable) {
  *createdTable = false;
  auto opened = Database::open(file, kBusyTimeout);
  if (!opened.ok()) return opened.failure();
  Database& db = *opened.value();
  {  // finished before the transaction: a statement still open keeps the checkpoint out
    auto check = db.prepare("PRAGMA quick_check(1)");
    if (!check.ok()) return check.failure();
    auto verdict = check.value().step();
    if (!verdict.ok()) return verdict.failure();
    if (verdict.value() && check.value().text(0) != QLatin1String("ok"))
      return Failure{QStringLiteral("damaged: ") + check.value().text(0), true};
  }
  auto prepared = inTransaction<std::monostate>(db, [&]() -> Outcome<> {
    auto tables = singleInteger(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'assets'");
    if (!tables.ok()) return tables.failure();
    if (tables.value() != 0) {
      auto layout = singleInteger(db, "PRAGMA user_version");
      if (!layout.ok()) return layout.failure();
      return layout.value() < kLayout ? db.execute(kFromLayout0) : success();
    }
    *createdTable = true;
    return db.execute(kSchema);
  });
  if (!prepared.ok()) return prepared.failure();
  return std::move(opened.value());
}

Outcome<std::unordered_set<std::string>> fileNamesIn(Database& db) {
  auto query = db.prepare(kFileNames);
  if (!query.ok()) return query.failure();
  std::unordered_set<std::string> names;
  for (;;) {
    auto row = query.value().step();
    if (!row.ok()) return row.failure();
    if (!row.value()) return names;
    names.insert(query.value().bytes(0));
  }
}

struct Reconciled {
  std::size_t added = 0;
  std::size_t linksRemoved = 0;
};

// Indexes the movies in the folder that no row names, dated by their capture,
// and removes further links to a movie that is indexed.
Outcome<Reconciled> reconcile(Database& db, const fs::path& folder, const std::vector<FolderFile>& files) {
  auto names = fileNamesIn(db);
  if (!names.ok()) return names.failure();
  const ReconcilePlan plan = planReconcile(files, names.value());
  Reconciled done;
  const std::vector<IndexedAsset> items = itemsOf(folder, plan.toIndex);
  if (!items.empty()) {
    auto added = inTransaction<std::monostate>(db, [&]() -> Outcome<> {
      for (const IndexedAsset& item : items)
        if (auto inserted = insertRow(db, item); !inserted.ok()) return inserted;
      return success();
    });
    if (!added.ok()) return added.failure();
    done.added = items.size();
  }
  for (const std::string& name : plan.extraLinks) {
    try {
      files::removeName(folder / name);
      ++done.linksRemoved;
    } catch (const files::FileError& error) {
      logLine(std::string("photo library: cannot remove a second link to a stored movie: ") + error.what());
    }
  }
  return done;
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

AssetIndex::AssetIndex(fs::path file, fs::path libraryFolder, std::chrono::milliseconds lockWaitLimit)
    : file_(std::move(file)), folder_(std::move(libraryFolder)), lockWaitLimit_(lockWaitLimit) {}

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
  if (closed_) return Failure{QStringLiteral("the video library is closed")};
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
  auto lock = IndexLock::take(lockFileOf(file_), lockWaitLimit_);
  if (!lock.ok()) return lock.failure();
  // Listed under the lock, so that what an earlier opener did is seen.
  auto listed = listFolder(folder_);
  if (!listed.ok()) return listed.failure();
  const std::vector<FolderFile>& movies = listed.value();
  std::string why;  // why the index is made again
  std::optional<fs::path> aside;
  try {
    struct stat status {};
    const bool missing = ::lstat(file_.c_str(), &status) != 0 && errno == ENOENT;
    const bool heldRows = !missing && S_ISREG(status.st_mode) && status.st_size > 0;
    if (!movies.empty() && missing) why = "was missing";
    if (!movies.empty() && !missing && S_ISREG(status.st_mode) && status.st_size == 0) {
      why = "was empty";
      aside = setAside(file_);
    }
    bool createdTable = false;
    auto opened = openPrepared(file_, &createdTable);
    if (opened.ok() && createdTable && heldRows && !movies.empty()) {
      // Its rows were only in a write-ahead log that is gone or spoilt.
      opened.value().reset();
      opened = Failure{QStringLiteral("its table of videos is gone with its write-ahead log"), true};
    }
    if (!opened.ok() && opened.failure().indexDamaged) {
      why = "was damaged (" + opened.error().toStdString() + ")";
      aside = setAside(file_);
      opened = openPrepared(file_, &createdTable);
    }
    if (!opened.ok()) return opened;
    auto reconciled = reconcile(*opened.value(), folder_, movies);
    if (!reconciled.ok()) return reconciled.failure();
    const Reconciled& done = reconciled.value();
    if (!why.empty())
      logLine("photo library: the index " + file_.string() + " " + why +
              (aside ? "; set aside as " + aside->string() : std::string()) + "; made again from the " +
              std::to_string(done.added) + " movie(s) in " + folder_.string());
    else if (done.added > 0)
      logLine("photo library: indexed " + std::to_string(done.added) + " movie(s) in " + folder_.string() +
              " that the index did not list");
    if (done.linksRemoved > 0)
      logLine("photo library: removed " + std::to_string(done.linksRemoved) + " second link(s) to stored movies from " +
              folder_.string());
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
  auto query = db.prepare(kVideosNewestFirst);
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

Outcome<std::optional<IndexedAsset>> AssetIndex::findByFileName(const std::string& fileName) {
  std::lock_guard lock(mutex_);
  auto db = connection();
  if (!db.ok()) return db.failure();
  return noted(findOne(*db.value(), kFindByFileName, fileName));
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

Outcome<IndexLock> AssetIndex::holdOpeningsOff() { return IndexLock::take(lockFileOf(file_), lockWaitLimit_); }

void AssetIndex::close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  database_.reset();  // the last connection to close checkpoints the log and removes it
}

bool AssetIndex::changedElsewhere() {
  std::lock_guard lock(mutex_);
  if (closed_) return false;
  if (!database_) return connection().ok();  // first contact: whatever is there is news
  auto version = dataVersion();
  if (!version.ok() || version.value() == seenDataVersion_) return false;
  seenDataVersion_ = version.value();
  return true;
}

}  // namespace tempello::photos
