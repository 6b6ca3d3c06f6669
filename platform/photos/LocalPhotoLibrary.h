#pragma once

#include "platform/dispatch/DispatchQueue.h"
#include "platform/photos/AssetIndex.h"
#include "platform/photos/Authorization.h"
#include "platform/photos/FileWatcher.h"
#include "platform/photos/Outcome.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/photos/Thumbnails.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tempello::photos {

// What requests running on global worker threads share with the library, so
// that they may outlive it.
struct LibraryStorage {
  LibraryStorage(LibraryLocations locations, std::chrono::milliseconds waitLimit);

  LibraryLocations where;
  AssetIndex index;
  ThumbnailCache thumbnails;
  Authorization authorization;
};

// The library over a folder of movies and its SQLite index.
//
// Changes run one after another on a serial queue; reads run on the calling
// thread. Change notices go out on a second serial queue, each carrying the
// videos as they are when it is delivered, so observers see the library only
// move forward. Changes made elsewhere (another object or process over the
// same index) are noticed by watching the index's signal file and asking
// SQLite whether another connection committed.
class LocalPhotoLibrary final : public PhotoLibrary {
 public:
  LocalPhotoLibrary(LibraryLocations where, std::function<QDateTime()> now, std::chrono::milliseconds waitLimit);
  ~LocalPhotoLibrary() override;

  // Stops the work before the program ends (PhotoLibrary::shutDownShared()):
  // the file watcher first, then the queued changes run, then the notices,
  // then the index closes. Later changes and reads fail. Once is enough.
  void shutDown();

  AuthorizationStatus authorizationStatus() const override;
  void requestAuthorization(std::function<void(AuthorizationStatus)> handler) override;
  void setAuthorizationPrompt(std::function<bool()> prompt) override;

  void storeVideo(const std::filesystem::path& file, bool moveFile, StoreCompletion completion) override;
  FetchResult fetchVideos() const override;
  std::optional<Asset> fetchAsset(const QString& localIdentifier) const override;
  void registerChangeObserver(ChangeObserver* observer) override;

  void requestPlayableFile(const Asset& asset,
                           std::function<void(std::optional<std::filesystem::path>)> handler) override;
  void requestThumbnail(const Asset& asset, QSize targetSize, ContentMode mode,
                        std::function<void(QImage)> handler) override;

  void toggleFavorite(const Asset& asset, ChangeCompletion completion) override;
  void deleteAssets(const std::vector<Asset>& assets, ChangeCompletion completion) override;

 private:
  Outcome<Asset> store(const std::filesystem::path& file, bool moveFile);
  // Indexes the movie that a store cut short left in the folder as `linked`
  // (unless the index lists it already), and lets a moved source go.
  Outcome<Asset> storeLinked(const std::string& linked, Asset asset, const std::filesystem::path& file, bool moveFile);
  Outcome<> flipFavorite(const QString& localIdentifier);
  // Answers how many of them were in the index.
  Outcome<std::size_t> remove(const std::vector<Asset>& assets);
  void postChangeNotice();
  void deliverChangeNotice();

  std::shared_ptr<LibraryStorage> storage_;
  std::function<QDateTime()> now_;
  std::mutex observersMutex_;
  std::vector<ChangeObserver*> observers_;
  // Declared in the order they must stop in reverse: the watcher first, then the
  // changes (which post notices), then the notices.
  std::mutex noticesMutex_;
  std::optional<dispatch::DispatchQueue> notices_;  // none once shut down
  dispatch::DispatchQueue changes_{"photos.changes", dispatch::QoS::userInitiated};
  std::unique_ptr<FileWatcher> watcher_;
  std::once_flag shutDownOnce_;
};

}  // namespace tempello::photos
