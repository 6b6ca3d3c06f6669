#pragma once

#include "app/gallery/ScreenLinks.h"
#include "app/gallery/WorkInFlight.h"
#include "platform/photos/PhotoLibrary.h"

#include <QPointer>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <set>
#include <vector>

namespace tempello::gallery {

// One video of the library with the file that plays it.
struct UrlAssetVideo {
  std::filesystem::path url;
  photos::Asset asset;
};

// The screen in front.
enum class VCDisplayed { main, pager, gallery };

// Who asks for a deletion: the gallery's completion runs even when nothing was
// picked, a player page's only after a real request.
enum class DeletionCaller { gallery, playerPage };

// The one owner of the list of the application's videos, newest first
// (`totalUrlsArray`), and of the leading part of it that the gallery shows
// (`urlsShown`), which grows a page of 50 at a time as the user scrolls. It
// follows the library's changes, also those made by another process, and tells
// the screen in front.
//
// A position means the same video in both lists: `urlsShown` is always a
// leading part of `totalUrlsArray`. The gallery shows exactly `urlsShown`, the
// pager pages through `totalUrlsArray`.
//
// Threads: the lists are guarded by `semaphore`, taken only for short list
// changes and reads, never while a callback or a screen runs. The fetch appends
// to `totalUrlsArray` on worker threads; every change of `urlsShown` after the
// first page is made on the main thread, together with the grid's update, so a
// grid reading `urlsShown` on the main thread always agrees with what it shows.
// Screens are told on the main thread.
//
// Errors: nothing here reaches the user; a video without a playable file is
// left out with a console line, deletion failures go to the caller's completion.
class HVVideoAccessManager final : public photos::ChangeObserver {
 public:
  // The application's instance, over the user's library; made on first use and
  // never destroyed.
  static HVVideoAccessManager& shared();
  // An instance over another library (tests, benchmarks). Registers for the
  // library's change notices, so it must outlive the library.
  explicit HVVideoAccessManager(photos::PhotoLibrary& library);
  ~HVVideoAccessManager() override;
  HVVideoAccessManager(const HVVideoAccessManager&) = delete;
  HVVideoAccessManager& operator=(const HVVideoAccessManager&) = delete;

  static constexpr std::int64_t kPageSize = 50;
  static constexpr std::int64_t kFirstTrigger = 25;
  // Added to the trigger position when the whole list is shown.
  static constexpr std::int64_t kEndOfListMark = 1'000'000'000'000;

  photos::PhotoLibrary& library() const { return library_; }

  // Fetches every video newest first and resolves its file, on worker threads.
  // `onFirstVideo` runs once the newest is in the list, `onAllVideos` once the
  // list is complete: after the last one, and also when the library is empty
  // or cannot be read. Both run on worker threads, outside the lock.
  void fetchVideos(std::function<void()> onFirstVideo, std::function<void()> onAllVideos);
  // The file that plays the asset, or none; the handler runs on any thread.
  void resolveURL(const photos::Asset& asset, std::function<void(std::optional<std::filesystem::path>)> handler);

  // photos::ChangeObserver: insertions, removals and favourite changes.
  void photoLibraryDidChange(const photos::Change& change) override;

  // The grid is about to show the cell at `displayedPosition`; from the trigger
  // position on, the next page joins `urlsShown`. Main thread.
  void loadNextPage(std::int64_t displayedPosition);

  // Asks the library to delete the videos at these positions in one change.
  // The lists change when the library's notice comes back. `completion` gets
  // the success on the main thread. Main thread.
  void deleteVideos(const std::vector<std::int64_t>& positions, DeletionCaller caller,
                    std::function<void(bool success)> completion);

  // Flips the favourite of the video at `position` of `totalUrlsArray`; the
  // entry then carries the library's new state (read again even when the flip
  // failed). `completion` gets the entry's asset on the main thread; none when
  // the position no longer holds a video. Main thread.
  void toggleFavourite(std::int64_t position, std::function<void(std::optional<photos::Asset>)> completion);

  // Reads, from any thread.
  std::int64_t totalCount() const;
  std::int64_t shownCount() const;
  std::optional<UrlAssetVideo> totalAt(std::int64_t position) const;
  std::optional<UrlAssetVideo> shownAt(std::int64_t position) const;
  // Where the video stands in the whole list now; none when it is not there.
  std::optional<std::int64_t> positionOf(const QString& localIdentifier) const;
  std::vector<UrlAssetVideo> totalUrlsArray() const;
  std::vector<UrlAssetVideo> urlsShown() const;
  std::int64_t currentNofAssets() const;
  std::int64_t indexToStartLoadingNewAssets() const;
  bool reloadingData() const;
  // False while the fetch still resolves files.
  bool allVideosFetched() const;

  // The screens: set by them on the main thread as they appear; read there.
  VCDisplayed currentVCDisplayed() const { return currentVCDisplayed_; }
  void setCurrentVCDisplayed(VCDisplayed displayed) { currentVCDisplayed_ = displayed; }
  ScreenLink<MainScreen> mainViewController;
  ScreenLink<GalleryScreen> galleryVC;
  ScreenLink<PagerScreen> pagerVC;

 private:
  struct Fetch;
  class Lock;

  // Runs the work on the main thread unless this list is gone by then.
  void onMainWhileAlive(std::function<void()> work);
  void takeFetchAnswer(const std::shared_ptr<Fetch>& fetch, std::size_t position,
                       std::optional<std::filesystem::path> url);
  void insertNewVideos(std::vector<photos::Asset> inserted, photos::FetchResult after);
  void removeVideos(const std::vector<photos::Asset>& removed);
  void updateAssets(const std::vector<photos::Asset>& changed);
  // Main thread, the lock taken: entries from beyond the shown part move in
  // after `count` left it; answers the positions they took.
  std::vector<int> refill(std::size_t count);
  // The pager's video was at `position` before it went.
  void slidePagerAfterDeletion(std::int64_t position);
  void tellScreensOfInsertion();

  photos::PhotoLibrary& library_;
  mutable std::binary_semaphore semaphore_{1};
  std::int64_t indexToStartLoadingNewAssets_ = kFirstTrigger;
  bool reloadingData_ = false;
  std::int64_t currentNofAssets_ = kPageSize;
  std::vector<UrlAssetVideo> totalUrlsArray_;
  std::vector<UrlAssetVideo> urlsShown_;
  photos::FetchResult fetchResults_;
  // Removed while the fetch still resolved: not to be appended by it.
  std::set<QString> removedWhileFetching_;
  bool fetching_ = false;
  VCDisplayed currentVCDisplayed_ = VCDisplayed::main;
  // Expires with this object; work posted to the main thread checks it there.
  std::shared_ptr<void> lifetime_ = std::make_shared<char>();
  // Work on other threads (the fetch, file answers, notices, favourites);
  // the destructor waits for it.
  WorkInFlight background_;
};

}  // namespace tempello::gallery
