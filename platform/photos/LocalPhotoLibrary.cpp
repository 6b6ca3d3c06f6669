/*
 * Carries out the library's operations on a folder of movies and its index. A change is queued on
 * changes_, checks the authorization, alters index and folder, and posts a notice when something
 * changed; its completion runs on a global worker. The notice queue reads the video list afresh
 * and hands it to the observers, and the file watcher feeds the same path. File and thumbnail
 * requests capture storage_ instead of the object, so they can finish after it is gone. shutDown()
 * stops these parts in the order in which they feed one another.
 */
#include "platform/photos/LocalPhotoLibrary.h"

#include "platform/base/Log.h"
#include "platform/base/PrintableText.h"
#include "platform/media/MovieDate.h"
#include "platform/media/MovieProbe.h"
#include "platform/photos/ChangeDiff.h"
#include "platform/photos/FolderReconcile.h"
#include "platform/photos/LibraryFiles.h"

#include <QUuid>

namespace tempello::photos {

namespace fs = std::filesystem;
using dispatch::asyncGlobal;
using dispatch::QoS;

namespace {

QString describe(const fs::path& file) { return QString::fromStdString(printableName(file.native())); }

// A file of its own, not a link to one.
bool isPlainFile(const fs::path& file) {
  // symlink_status looks at the link itself, and an error gives a type other than regular, so a
  // missing path answers false.
  std::error_code error;
  return fs::symlink_status(file, error).type() == fs::file_type::regular;
}

void createFolder(const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) logLine("photo library: cannot create " + folder.string() + ": " + error.message());
}

// Hands the outcome to a global worker, so that a slow completion does not hold up the next queued
// change. An empty completion is allowed.
void complete(const ChangeCompletion& completion, const Outcome<>& outcome) {
  if (!completion) return;
  asyncGlobal(QoS::userInitiated, [completion, outcome] { completion(outcome.ok(), outcome.error()); });
}

Failure notAuthorized() { return Failure{QStringLiteral("Tempello has no access to the video library")}; }

// The movie of an indexed item, if its file is still there.
std::optional<fs::path> movieFile(LibraryStorage& storage, const QString& localIdentifier) {
  auto found = storage.index.find(localIdentifier);
  if (!found.ok()) logLine("photo library: " + found.error().toStdString());
  if (!found.ok() || !found.value()) return std::nullopt;
  const auto file = fileInFolder(storage.where.folder, found.value()->fileName);
  if (!file) {
    logLine("photo library: ignoring a file name outside the library: " + printableName(found.value()->fileName));
    return std::nullopt;
  }
  return isPlainFile(*file) ? file : std::nullopt;
}

// A cached image is returned without looking for the movie. A null image means no file, or one
// that could not be probed or decoded.
QImage makeThumbnail(LibraryStorage& storage, const QString& localIdentifier, QSize target, ContentMode mode) {
  if (QImage cached = storage.thumbnails.find(localIdentifier, target, mode); !cached.isNull()) return cached;
  const auto file = movieFile(storage, localIdentifier);
  if (!file) return {};
  const auto info = media::probeMovie(*file);
  const QImage frame = media::decodeFirstFrame(*file);
  if (!info || frame.isNull()) return {};
  QImage thumbnail = fitToTarget(uprightFrame(frame, info->rotationDegrees), target, mode);
  // Stored before the index is asked again: remove() drops the row first and the thumbnail after
  // it, so if a delete is under way and the row is still found, its forget() is yet to come and
  // clears this entry too.
  storage.thumbnails.store(localIdentifier, target, mode, thumbnail);
  // A delete that ran meanwhile has already cleared the cache: clear it again.
  if (auto still = storage.index.find(localIdentifier); still.ok() && !still.value())
    storage.thumbnails.forget(localIdentifier);
  return thumbnail;
}

}  // namespace

LibraryStorage::LibraryStorage(LibraryLocations locations, std::chrono::milliseconds waitLimit)
    : where(std::move(locations)),
      index(where.index, where.folder, waitLimit),
      thumbnails(where.thumbnails),
      authorization(where.authorization) {}

LocalPhotoLibrary::LocalPhotoLibrary(LibraryLocations where, std::function<QDateTime()> now,
                                     std::chrono::milliseconds waitLimit)
    : now_(now ? std::move(now) : [] { return QDateTime::currentDateTimeUtc(); }) {
  // The queue exists before the watcher, whose callback may post a notice as soon as it runs.
  notices_.emplace("photos.notices", QoS::utility);
  for (const fs::path& folder : {where.folder, where.index.parent_path(), where.thumbnails,
                                 where.authorization.parent_path()})
    createFolder(folder);
  storage_ = std::make_shared<LibraryStorage>(std::move(where), waitLimit);
  watcher_ = std::make_unique<FileWatcher>(AssetIndex::signalFileOf(storage_->where.index), [this] {
    if (storage_->index.changedElsewhere()) postChangeNotice();
  });
}

LocalPhotoLibrary::~LocalPhotoLibrary() = default;

void LocalPhotoLibrary::shutDown() {
  std::call_once(shutDownOnce_, [this] {
    watcher_.reset();
    // Queued changes still use the index and post notices, so they run out while both exist.
    changes_.drain();
    {
      // Holding the lock through the join does not stall the queued notices, which take
      // observersMutex_ instead; a later post finds no queue and does nothing.
      std::lock_guard lock(noticesMutex_);
      notices_.reset();  // delivers what is queued, then joins the thread
    }
    storage_->index.close();
  });
}

AuthorizationStatus LocalPhotoLibrary::authorizationStatus() const { return storage_->authorization.status(); }

void LocalPhotoLibrary::requestAuthorization(std::function<void(AuthorizationStatus)> handler) {
  asyncGlobal(QoS::userInitiated, [storage = storage_, handler = std::move(handler)] {
    const AuthorizationStatus status = storage->authorization.request();
    if (handler) handler(status);
  });
}

void LocalPhotoLibrary::setAuthorizationPrompt(std::function<bool()> prompt) {
  storage_->authorization.setPrompt(std::move(prompt));
}

void LocalPhotoLibrary::storeVideo(const fs::path& file, bool moveFile, StoreCompletion completion) {
  changes_.async([this, file, moveFile, completion = std::move(completion)] {
    const Outcome<Asset> stored = store(file, moveFile);
    // The notice and the completion run on different threads, so either may arrive first.
    if (stored.ok())
      postChangeNotice();
    else
      logLine("photo library: not stored: " + stored.error().toStdString());
    if (!completion) return;
    asyncGlobal(QoS::userInitiated, [completion, stored] {
      completion(stored.ok() ? std::optional(stored.value()) : std::nullopt, stored.error());
    });
  });
}

// Checks access and probes the movie before the folder or a row is touched, so a refusal at those
// points leaves both as they were.
Outcome<Asset> LocalPhotoLibrary::store(const fs::path& file, bool moveFile) {
  if (!storage_->authorization.allowsChanges()) return notAuthorized();
  if (!isPlainFile(file)) return Failure{QStringLiteral("no movie file at %1").arg(describe(file))};
  const auto info = media::probeMovie(file);
  if (!info) return Failure{QStringLiteral("not a movie Tempello can read: %1").arg(describe(file))};

  // The index is opened before the movie is placed, so that the new file is not
  // mistaken for one the opening's reconciliation should list.
  if (auto ready = storage_->index.ready(); !ready.ok()) return ready.failure();
  Asset asset;
  asset.localIdentifier = QUuid::createUuid().toString(QUuid::WithoutBraces);
  asset.mediaType = MediaType::video;
  const QDateTime created = media::recordedDateOf(file).value_or(now_());
  // Keeps the instant but restates it in UTC: 14:00 at an offset of +2 hours becomes 12:00.
  asset.creationDate = QDateTime::fromMSecsSinceEpoch(created.toMSecsSinceEpoch(), Qt::UTC);
  asset.duration = info->durationSeconds;
  // Must come before place(): for a "clip.mov" that is already linked in the folder under that
  // name, place() would add a second one, "clip-2.mov".
  if (const auto linked = linkInFolder(storage_->where.folder, file))
    return storeLinked(*linked, std::move(asset), file, moveFile);
  auto placed = PlacedFile::place(file, storage_->where.folder, moveFile);
  if (!placed.ok()) return Failure{placed.error()};
  // Without its row the placed file is taken out again when `placed` goes.
  if (auto indexed = storage_->index.insert({asset, placed.value().fileName()}); !indexed.ok())
    return Failure{QStringLiteral("cannot index the movie: %1").arg(indexed.error())};
  // Only now may a moved source go, as the row exists; a stop before this point leaves the source
  // in place.
  placed.value().commit();
  return asset;
}

Outcome<Asset> LocalPhotoLibrary::storeLinked(const std::string& linked, Asset asset, const fs::path& file,
                                              bool moveFile) {
  auto listed = storage_->index.findByFileName(linked);
  if (!listed.ok()) return Failure{QStringLiteral("cannot index the movie: %1").arg(listed.error())};
  // Already listed: the existing item is returned and the freshly made identifier and date are
  // dropped, so one movie keeps one row.
  if (listed.value()) {
    asset = listed.value()->asset;
  } else if (auto indexed = storage_->index.insert({asset, linked}); !indexed.ok()) {
    return Failure{QStringLiteral("cannot index the movie: %1").arg(indexed.error())};
  }
  // Reached only with a row in place. The file is another link to the same data, so removing it
  // leaves the library's link intact.
  if (moveFile) {
    std::error_code error;
    fs::remove(file, error);
    if (error) logLine("photo library: stored, but cannot remove " + file.string() + ": " + error.message());
  }
  return asset;
}

FetchResult LocalPhotoLibrary::fetchVideos() const {
  auto videos = storage_->index.videosNewestFirst();
  if (!videos.ok()) {
    logLine("photo library: " + videos.error().toStdString());
    return FetchResult::failed(videos.error());
  }
  return FetchResult(std::move(videos.value()));
}

std::optional<Asset> LocalPhotoLibrary::fetchAsset(const QString& localIdentifier) const {
  auto found = storage_->index.find(localIdentifier);
  if (!found.ok()) logLine("photo library: " + found.error().toStdString());
  if (!found.ok() || !found.value()) return std::nullopt;
  return found.value()->asset;
}

// Nothing takes an observer out again, so it must outlive the library's notices; registered twice,
// it is called twice per notice.
void LocalPhotoLibrary::registerChangeObserver(ChangeObserver* observer) {
  std::lock_guard lock(observersMutex_);
  observers_.push_back(observer);
}

void LocalPhotoLibrary::requestPlayableFile(const Asset& asset,
                                            std::function<void(std::optional<fs::path>)> handler) {
  // Takes only the identifier along and looks the item up when the request runs, so a video
  // deleted meanwhile gives none.
  asyncGlobal(QoS::userInitiated, [storage = storage_, id = asset.localIdentifier, handler = std::move(handler)] {
    if (handler) handler(movieFile(*storage, id));
  });
}

void LocalPhotoLibrary::requestThumbnail(const Asset& asset, QSize targetSize, ContentMode mode,
                                         std::function<void(QImage)> handler) {
  asyncGlobal(QoS::userInitiated,
              [storage = storage_, id = asset.localIdentifier, targetSize, mode, handler = std::move(handler)] {
                if (handler) handler(makeThumbnail(*storage, id, targetSize, mode));
              });
}

void LocalPhotoLibrary::toggleFavorite(const Asset& asset, ChangeCompletion completion) {
  // The favourite flag in the caller's snapshot is not used; the flip goes by the identifier
  // alone.
  changes_.async([this, id = asset.localIdentifier, completion = std::move(completion)] {
    const Outcome<> flipped = flipFavorite(id);
    if (flipped.ok()) postChangeNotice();
    complete(completion, flipped);
  });
}

Outcome<> LocalPhotoLibrary::flipFavorite(const QString& localIdentifier) {
  if (!storage_->authorization.allowsChanges()) return notAuthorized();
  auto flipped = storage_->index.toggleFavorite(localIdentifier);
  if (!flipped.ok()) return Failure{flipped.error()};
  if (!flipped.value()) return Failure{QStringLiteral("the video is no longer in the library")};
  return success();
}

void LocalPhotoLibrary::deleteAssets(const std::vector<Asset>& assets, ChangeCompletion completion) {
  changes_.async([this, assets, completion = std::move(completion)] {
    const Outcome<std::size_t> removed = remove(assets);
    // Deleting items that are already gone succeeds without a notice.
    if (removed.ok() && removed.value() > 0) postChangeNotice();
    complete(completion, removed.ok() ? success() : Outcome<>(Failure{removed.error()}));
  });
}

Outcome<std::size_t> LocalPhotoLibrary::remove(const std::vector<Asset>& assets) {
  if (!storage_->authorization.allowsChanges()) return notAuthorized();
  std::vector<QString> identifiers;
  for (const Asset& asset : assets) identifiers.push_back(asset.localIdentifier);
  // An opening elsewhere between the rows going and their files going would
  // index the files again.
  if (auto ready = storage_->index.ready(); !ready.ok()) return ready.failure();
  // Kept in a local until the function returns, so it covers the removal of the files in the loop
  // as well.
  auto openingsOff = storage_->index.holdOpeningsOff();
  if (!openingsOff.ok()) return openingsOff.failure();
  auto removed = storage_->index.remove(identifiers);
  if (!removed.ok()) return Failure{removed.error()};
  // The rows are gone by now, and this result tells which files belonged to them. A file that
  // cannot be deleted is logged and the others go on, so the count returned is of rows, not files.
  for (const IndexedAsset& item : removed.value()) {
    storage_->thumbnails.forget(item.asset.localIdentifier);
    const auto file = fileInFolder(storage_->where.folder, item.fileName);
    if (!file) {
      logLine("photo library: not deleting a file outside the library: " + printableName(item.fileName));
      continue;
    }
    std::error_code error;
    fs::remove(*file, error);  // a file already gone is no error
    if (error) logLine("photo library: cannot delete " + file->string() + ": " + error.message());
  }
  return removed.value().size();
}

void LocalPhotoLibrary::postChangeNotice() {
  std::lock_guard lock(noticesMutex_);
  if (notices_) notices_->async([this] { deliverChangeNotice(); });
}

void LocalPhotoLibrary::deliverChangeNotice() {
  // An unreadable index sends nothing: an empty list would look to observers as if all videos had
  // been removed.
  auto videos = storage_->index.videosNewestFirst();
  if (!videos.ok()) {
    logLine("photo library: no change notice: " + videos.error().toStdString());
    return;
  }
  const SnapshotChange change(FetchResult(std::move(videos.value())));
  // Observers are called from a copy, without the lock, so one may register another from its
  // callback; the new one hears from the next notice on. The change object lives only until this
  // function returns, so observers must not keep a reference to it.
  std::vector<ChangeObserver*> observers;
  {
    std::lock_guard lock(observersMutex_);
    observers = observers_;
  }
  for (ChangeObserver* observer : observers) observer->photoLibraryDidChange(change);
}

}  // namespace tempello::photos
