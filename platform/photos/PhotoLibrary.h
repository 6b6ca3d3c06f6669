#pragma once

#include <QDateTime>
#include <QImage>
#include <QSize>
#include <QString>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tempello::photos {

// Access to the library, as the user granted it. The values are persisted.
enum class AuthorizationStatus : int { notDetermined = 0, restricted = 1, denied = 2, authorized = 3, limited = 4 };

enum class MediaType : int { unknown = 0, image = 1, video = 2, audio = 3 };

enum class ContentMode { aspectFit, aspectFill };

// A snapshot of one library item. Two assets are the same item when their
// local identifiers are equal.
struct Asset {
  QString localIdentifier;  // stable for the item's whole life
  MediaType mediaType = MediaType::video;
  QDateTime creationDate;
  double duration = 0;  // seconds
  bool isFavorite = false;

  friend bool operator==(const Asset& a, const Asset& b) { return a.localIdentifier == b.localIdentifier; }
};

// An ordered list of assets, newest first; or, when the library could not be
// read, no assets and the reason.
class FetchResult {
 public:
  FetchResult() = default;
  explicit FetchResult(std::vector<Asset> assets) : assets_(std::move(assets)) {}
  static FetchResult failed(QString error);

  // False when the library could not be read (its folder or its index): then
  // the result is empty, and that says nothing about the library's contents.
  bool ok() const { return error_.isEmpty(); }
  // Why the library could not be read; empty when ok().
  const QString& error() const { return error_; }

  int count() const { return static_cast<int>(assets_.size()); }
  const Asset& objectAtIndex(int index) const { return assets_.at(static_cast<std::size_t>(index)); }
  std::optional<Asset> firstObject() const;
  std::optional<int> indexOf(const QString& localIdentifier) const;
  const std::vector<Asset>& objects() const { return assets_; }

 private:
  std::vector<Asset> assets_;
  QString error_;
};

// How a kept fetch result changed.
struct ChangeDetails {
  bool hasIncrementalChanges = true;
  std::vector<Asset> insertedObjects;       // in the order of the result after the change
  std::vector<Asset> removedObjects;        // in the order of the result before the change
  std::optional<std::vector<int>> removedIndexes;  // positions before the change, ascending; absent when none
  std::vector<int> insertedIndexes;         // positions after the change, ascending
  std::vector<Asset> changedObjects;        // kept items whose fields changed (favourite)
  FetchResult fetchResultAfterChanges;
};

// One change notice: observers ask it how each result they keep has changed.
class Change {
 public:
  virtual ~Change() = default;
  // None when the change does not touch what that result lists.
  virtual std::optional<ChangeDetails> changeDetailsFor(const FetchResult& kept) const = 0;
};

class ChangeObserver {
 public:
  virtual ~ChangeObserver() = default;
  // Arrives on a worker thread; move to the main queue before touching widgets.
  virtual void photoLibraryDidChange(const Change& change) = 0;
};

// Completion of a change: success, and when it failed, what went wrong.
using ChangeCompletion = std::function<void(bool success, const QString& error)>;
// Completion of storing a movie: the new item, or none and what went wrong. The
// recorder needs the item to tell the user where the movie went.
using StoreCompletion = std::function<void(std::optional<Asset> stored, const QString& error)>;

// Where one library keeps its parts. Several library objects, in one process or
// in several, may share the same locations.
struct LibraryLocations {
  std::filesystem::path folder;         // the movies
  std::filesystem::path index;          // the SQLite index file
  std::filesystem::path thumbnails;     // cached thumbnails, a folder
  std::filesystem::path authorization;  // the user's access answer, a file

  // Below paths::videoLibrary(), paths::data(), paths::cache() and paths::config().
  static LibraryLocations standard();
};

// The video library: movies stored in a folder below the user's Videos folder,
// indexed in SQLite. Operations may be called from any thread; completions and
// change notices arrive on worker threads.
class PhotoLibrary {
 public:
  virtual ~PhotoLibrary() = default;

  // How long opening the library waits for another process that has it open
  // (a wait is said on the console after a second); then it fails.
  static constexpr std::chrono::milliseconds kDefaultWaitLimit{30'000};

  // The library of this user, at the standard locations. It waits
  // kDefaultWaitLimit, or the whole seconds that TEMPELLO_LIBRARY_WAIT says.
  static PhotoLibrary& shared();
  // Ends the shared library's work before the program ends, if it was made:
  // waits for its queued changes and notices, stops its threads, closes its
  // index. The object stays (late callers may hold it): afterwards its reads
  // fail and its changes are refused. The program's main calls it last.
  static void shutDownShared();
  // A library object over the given locations. `now` gives the creation date of
  // stored videos that tell none themselves (the system clock when empty).
  static std::unique_ptr<PhotoLibrary> open(LibraryLocations where, std::function<QDateTime()> now = {},
                                            std::chrono::milliseconds waitLimit = kDefaultWaitLimit);

  virtual AuthorizationStatus authorizationStatus() const = 0;
  // When the status is not yet determined the prompt decides it (and the answer
  // is persisted); otherwise the handler gets the stored status.
  virtual void requestAuthorization(std::function<void(AuthorizationStatus)> handler) = 0;
  // Asks the user for access; returns whether it was granted. Without a prompt,
  // a request leaves the status not determined.
  virtual void setAuthorizationPrompt(std::function<bool()> prompt) = 0;

  // Stores a finished movie as a new video. Its creation date is the one the
  // movie tells (media::recordedDateOf: its creation_time, else a recorder's
  // file name), else the time of storing (`now` of open()). moveFile false
  // copies it and leaves the original where it is; a symbolic link is refused.
  // A movie already in the library folder as another link of the same file (a
  // store cut short after placing it) is indexed under that name, once.
  // Changes (store, favourite, delete) need the status authorised or limited,
  // and run in the order they are asked.
  virtual void storeVideo(const std::filesystem::path& file, bool moveFile, StoreCompletion completion) = 0;

  // Every video, newest first. A library that cannot be read gives a result
  // that is not ok(), never an empty one.
  virtual FetchResult fetchVideos() const = 0;
  virtual std::optional<Asset> fetchAsset(const QString& localIdentifier) const = 0;

  // Observers are kept for the library's life; they are not owned. Every change,
  // also one made by another library object or process over the same index,
  // brings every observer a notice (changes close together may share one);
  // notices arrive one at a time, in order.
  virtual void registerChangeObserver(ChangeObserver* observer) = 0;

  // The file that plays the video, or none if it is gone.
  virtual void requestPlayableFile(const Asset& asset,
                                   std::function<void(std::optional<std::filesystem::path>)> handler) = 0;
  // The first frame at the target size (device pixels); a null image if the
  // video cannot be decoded.
  virtual void requestThumbnail(const Asset& asset, QSize targetSize, ContentMode mode,
                                std::function<void(QImage)> handler) = 0;

  virtual void toggleFavorite(const Asset& asset, ChangeCompletion completion) = 0;
  virtual void deleteAssets(const std::vector<Asset>& assets, ChangeCompletion completion) = 0;
};

}  // namespace tempello::photos
