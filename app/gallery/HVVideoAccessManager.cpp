#include "app/gallery/HVVideoAccessManager.h"

#include "platform/base/Log.h"
#include "platform/dispatch/DispatchQueue.h"

#include <algorithm>
#include <future>
#include <map>
#include <string>

namespace tempello::gallery {

namespace {

std::optional<std::size_t> indexOf(const std::vector<UrlAssetVideo>& list, const QString& localIdentifier) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].asset.localIdentifier == localIdentifier) return i;
  }
  return std::nullopt;
}

}  // namespace

// Holds the semaphore for one short list change or read.
class HVVideoAccessManager::Lock {
 public:
  explicit Lock(std::binary_semaphore& semaphore) : semaphore_(semaphore) { semaphore_.acquire(); }
  ~Lock() { semaphore_.release(); }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

 private:
  std::binary_semaphore& semaphore_;
};

// One run of fetchVideos. The library answers the file requests in any order;
// answers wait here until every position before theirs has answered, so the
// list keeps the library's order whatever the order of the answers.
struct HVVideoAccessManager::Fetch {
  std::vector<photos::Asset> assets;
  std::function<void()> onFirstVideo;
  std::function<void()> onAllVideos;
  std::mutex mutex;
  std::map<std::size_t, std::optional<std::filesystem::path>> waiting;
  std::size_t nextPosition = 0;
  bool toldFirst = false;
};

HVVideoAccessManager& HVVideoAccessManager::shared() {
  static auto* const instance = new HVVideoAccessManager(photos::PhotoLibrary::shared());
  return *instance;
}

HVVideoAccessManager::HVVideoAccessManager(photos::PhotoLibrary& library) : library_(library) {
  library_.registerChangeObserver(this);
}

// Only lists made for a while (tests, benches) are ever destroyed: they wait
// for the work still running on other threads, and later notices find them
// closed.
HVVideoAccessManager::~HVVideoAccessManager() { background_.close(); }

void HVVideoAccessManager::onMainWhileAlive(std::function<void()> work) {
  dispatch::asyncMain([alive = std::weak_ptr<void>(lifetime_), work = std::move(work)] {
    if (!alive.expired()) work();
  });
}

void HVVideoAccessManager::fetchVideos(std::function<void()> onFirstVideo, std::function<void()> onAllVideos) {
  {
    Lock lock(semaphore_);
    fetching_ = true;
  }
  WorkInFlight::Ticket ticket = background_.enter();
  if (!ticket) return;
  dispatch::asyncGlobal(dispatch::QoS::utility, [this, ticket, onFirstVideo = std::move(onFirstVideo),
                                                 onAllVideos = std::move(onAllVideos)]() mutable {
    const photos::FetchResult result = library_.fetchVideos();
    {
      Lock lock(semaphore_);
      fetchResults_ = result;
      fetching_ = result.count() > 0;
    }
    if (!result.ok()) logLine("cannot read the video library: " + result.error().toStdString());
    if (result.count() == 0) {
      if (onAllVideos) onAllVideos();
      return;
    }
    auto fetch = std::make_shared<Fetch>();
    fetch->assets = result.objects();
    fetch->onFirstVideo = std::move(onFirstVideo);
    fetch->onAllVideos = std::move(onAllVideos);
    for (std::size_t i = 0; i < fetch->assets.size(); ++i) {
      resolveURL(fetch->assets[i], [this, ticket, fetch, i](std::optional<std::filesystem::path> url) {
        takeFetchAnswer(fetch, i, std::move(url));
      });
    }
  });
}

void HVVideoAccessManager::takeFetchAnswer(const std::shared_ptr<Fetch>& fetch, std::size_t position,
                                           std::optional<std::filesystem::path> url) {
  // The fetch's own mutex keeps answers in order; the semaphore is taken for
  // each append only.
  std::lock_guard order(fetch->mutex);
  fetch->waiting.emplace(position, std::move(url));
  const std::size_t last = fetch->assets.size() - 1;
  for (auto next = fetch->waiting.find(fetch->nextPosition); next != fetch->waiting.end();
       next = fetch->waiting.find(fetch->nextPosition)) {
    const std::size_t i = next->first;
    const std::optional<std::filesystem::path> file = std::move(next->second);
    fetch->waiting.erase(next);
    ++fetch->nextPosition;
    bool appended = false;
    bool firstPageFilled = false;
    {
      Lock lock(semaphore_);
      const photos::Asset& asset = fetch->assets[i];
      if (file && !removedWhileFetching_.contains(asset.localIdentifier) &&
          !indexOf(totalUrlsArray_, asset.localIdentifier)) {
        totalUrlsArray_.push_back(UrlAssetVideo{*file, asset});
        appended = true;
      }
      // The first page is shown once it is complete, or once the whole list
      // is in when it is shorter.
      if (urlsShown_.empty() &&
          (static_cast<std::int64_t>(totalUrlsArray_.size()) > currentNofAssets_ || i == last)) {
        urlsShown_ = totalUrlsArray_;
        firstPageFilled = true;
      }
      if (i == last) {
        fetching_ = false;
        removedWhileFetching_.clear();
      }
    }
    if (!file) logLine("smth went wrong with the retrieval of the url, not a big deal");
    // A grid already on screen shows the first page as soon as it is there.
    if (firstPageFilled) {
      onMainWhileAlive([this] {
        if (GalleryScreen* grid = galleryVC.get()) grid->reloadData();
      });
    }
    if (appended && !fetch->toldFirst) {
      fetch->toldFirst = true;
      if (fetch->onFirstVideo) fetch->onFirstVideo();
    }
    if (i == last && fetch->onAllVideos) fetch->onAllVideos();
  }
}

void HVVideoAccessManager::resolveURL(const photos::Asset& asset,
                                      std::function<void(std::optional<std::filesystem::path>)> handler) {
  library_.requestPlayableFile(asset, std::move(handler));
}

void HVVideoAccessManager::photoLibraryDidChange(const photos::Change& change) {
  const WorkInFlight::Ticket ticket = background_.enter();
  if (!ticket) return;
  photos::FetchResult kept;
  {
    Lock lock(semaphore_);
    kept = fetchResults_;
  }
  const std::optional<photos::ChangeDetails> details = change.changeDetailsFor(kept);
  if (!details || !details->hasIncrementalChanges) return;
  {
    Lock lock(semaphore_);
    fetchResults_ = details->fetchResultAfterChanges;
  }
  // Removals first, then insertions, then favourites, each brought to the main
  // thread in the order of the notices.
  if (!details->removedObjects.empty()) {
    onMainWhileAlive([this, removed = details->removedObjects] { removeVideos(removed); });
  }
  if (!details->insertedObjects.empty()) insertNewVideos(details->insertedObjects, details->fetchResultAfterChanges);
  if (!details->changedObjects.empty()) {
    onMainWhileAlive([this, changed = details->changedObjects] { updateAssets(changed); });
  }
}

void HVVideoAccessManager::insertNewVideos(std::vector<photos::Asset> inserted, photos::FetchResult after) {
  // Files are resolved here, on the notice's thread; the lists change on the
  // main thread, after any removal posted before.
  std::vector<UrlAssetVideo> resolved;
  for (const photos::Asset& asset : inserted) {
    std::promise<std::optional<std::filesystem::path>> answer;
    auto file = answer.get_future();
    resolveURL(asset, [&answer](std::optional<std::filesystem::path> url) { answer.set_value(std::move(url)); });
    if (auto url = file.get()) {
      resolved.push_back(UrlAssetVideo{*url, asset});
    } else {
      logLine("yo something went wrong with the retrieval of the url.  We probably have a faulted Av Asset");
    }
  }
  if (resolved.empty()) return;
  onMainWhileAlive([this, resolved = std::move(resolved), after = std::move(after)] {
    {
      Lock lock(semaphore_);
      // Each new video goes where the library's order puts it: before the
      // first entry that the library lists after it.
      std::map<QString, int> order;
      for (int i = 0; i < after.count(); ++i) order.emplace(after.objectAtIndex(i).localIdentifier, i);
      const auto rank = [&order](const UrlAssetVideo& video) {
        const auto found = order.find(video.asset.localIdentifier);
        return found == order.end() ? -1 : found->second;
      };
      for (const UrlAssetVideo& video : resolved) {
        if (indexOf(totalUrlsArray_, video.asset.localIdentifier)) continue;
        const int newRank = rank(video);
        std::size_t at = 0;
        while (at < totalUrlsArray_.size() && rank(totalUrlsArray_[at]) < newRank) ++at;
        // A shown part that is the whole list (a short library, or one paged
        // to its end) takes every new video; a full first page keeps its length.
        const bool shownWhole = urlsShown_.size() == totalUrlsArray_.size() && !fetching_;
        totalUrlsArray_.insert(totalUrlsArray_.begin() + static_cast<std::ptrdiff_t>(at), video);
        if (at < urlsShown_.size() || (at == urlsShown_.size() && shownWhole)) {
          if (!shownWhole && static_cast<std::int64_t>(urlsShown_.size()) >= currentNofAssets_) urlsShown_.pop_back();
          urlsShown_.insert(urlsShown_.begin() + static_cast<std::ptrdiff_t>(at), video);
          currentNofAssets_ = static_cast<std::int64_t>(urlsShown_.size());
        }
      }
    }
    tellScreensOfInsertion();
  });
}

void HVVideoAccessManager::tellScreensOfInsertion() {
  // The pager's page may now stand at another position.
  if (PagerScreen* pager = pagerVC.get()) {
    if (const auto current = pager->currentVideo()) {
      if (const auto at = positionOf(*current)) pager->moveCurrentPage(*at);
    }
  }
  switch (currentVCDisplayed_) {
    case VCDisplayed::main:
      if (MainScreen* camera = mainViewController.get()) camera->refreshThumbnail();
      break;
    case VCDisplayed::gallery:
      if (GalleryScreen* grid = galleryVC.get()) grid->reloadData();
      break;
    case VCDisplayed::pager:
      break;
  }
}

void HVVideoAccessManager::removeVideos(const std::vector<photos::Asset>& removed) {
  std::vector<int> deletedItems;  // grid positions before the removal, descending
  std::optional<std::int64_t> pagerFrom;  // where the pager's video was, when it went
  std::optional<QString> pagerVideo;
  if (PagerScreen* pager = pagerVC.get()) pagerVideo = pager->currentVideo();
  {
    Lock lock(semaphore_);
    std::vector<std::size_t> positions;
    for (const photos::Asset& asset : removed) {
      if (const auto at = indexOf(totalUrlsArray_, asset.localIdentifier)) positions.push_back(*at);
      if (fetching_) removedWhileFetching_.insert(asset.localIdentifier);
    }
    std::sort(positions.begin(), positions.end(), std::greater<>());
    for (const std::size_t p : positions) {
      if (pagerVideo && totalUrlsArray_[p].asset.localIdentifier == *pagerVideo) {
        pagerFrom = static_cast<std::int64_t>(p);
      }
      // A video beyond the shown part leaves only the whole list.
      if (p < urlsShown_.size()) {
        deletedItems.push_back(static_cast<int>(p));
        urlsShown_.erase(urlsShown_.begin() + static_cast<std::ptrdiff_t>(p));
      }
      totalUrlsArray_.erase(totalUrlsArray_.begin() + static_cast<std::ptrdiff_t>(p));
    }
    if (pagerFrom) {
      // Its new position counts the removed videos before it.
      *pagerFrom -= static_cast<std::int64_t>(
          std::count_if(positions.begin(), positions.end(), [&](std::size_t p) { return static_cast<std::int64_t>(p) < *pagerFrom; }));
    }
  }
  if (PagerScreen* pager = pagerVC.get(); pager && pagerVideo && !pagerFrom) {
    if (const auto at = positionOf(*pagerVideo)) pager->moveCurrentPage(*at);
  }

  GalleryScreen* grid = galleryVC.get();
  if (currentVCDisplayed_ == VCDisplayed::gallery && grid && !deletedItems.empty()) {
    grid->deleteItems(deletedItems, [this, count = deletedItems.size()] {
      std::vector<int> inserted;
      {
        Lock lock(semaphore_);
        inserted = refill(count);
      }
      if (GalleryScreen* grid = galleryVC.get(); grid && !inserted.empty()) grid->insertItems(inserted, [] {});
    });
  } else {
    {
      Lock lock(semaphore_);
      refill(deletedItems.size());
    }
    if (grid && !deletedItems.empty()) grid->reloadData();
  }
  if (pagerFrom) slidePagerAfterDeletion(*pagerFrom);
  if (currentVCDisplayed_ == VCDisplayed::main) {
    if (MainScreen* camera = mainViewController.get()) camera->refreshThumbnail();
  }
}

std::vector<int> HVVideoAccessManager::refill(std::size_t count) {
  // Entries from just beyond the shown part move in, so the shown part stays a
  // leading part of the whole list.
  std::vector<int> inserted;
  for (std::size_t i = 0; i < count && urlsShown_.size() < totalUrlsArray_.size(); ++i) {
    inserted.push_back(static_cast<int>(urlsShown_.size()));
    urlsShown_.push_back(totalUrlsArray_[urlsShown_.size()]);
  }
  return inserted;
}

void HVVideoAccessManager::slidePagerAfterDeletion(std::int64_t position) {
  PagerScreen* pager = pagerVC.get();
  if (!pager) return;
  const std::int64_t count = totalCount();
  if (count == 0) {
    pager->closeForEmptyLibrary();
  } else if (position < count) {
    // The next older video has moved into the deleted one's place.
    pager->slideToPage(position, true, [] {});
  } else {
    pager->slideToPage(count - 1, false, [] {});
  }
}

void HVVideoAccessManager::updateAssets(const std::vector<photos::Asset>& changed) {
  Lock lock(semaphore_);
  for (const photos::Asset& asset : changed) {
    for (auto* list : {&totalUrlsArray_, &urlsShown_}) {
      if (const auto at = indexOf(*list, asset.localIdentifier)) (*list)[*at].asset = asset;
    }
  }
}

void HVVideoAccessManager::loadNextPage(std::int64_t displayedPosition) {
  if (reloadingData_) {
    logLine("We're still loading data, pagination is being returned with no effect!");
    return;
  }
  if (displayedPosition < indexToStartLoadingNewAssets_) return;
  reloadingData_ = true;
  std::vector<int> items;
  bool endReached = false;
  {
    Lock lock(semaphore_);
    const std::size_t s = urlsShown_.size();
    const std::size_t e = std::min(totalUrlsArray_.size(), s + static_cast<std::size_t>(kPageSize));
    for (std::size_t i = s; i < e; ++i) {
      urlsShown_.push_back(totalUrlsArray_[i]);
      items.push_back(static_cast<int>(i));
    }
    // While files are still being resolved a short page is not the end: the
    // rest joins as the user scrolls on.
    endReached = items.size() < static_cast<std::size_t>(kPageSize) && !fetching_;
  }
  const auto finished = [this, endReached, added = static_cast<std::int64_t>(items.size())] {
    reloadingData_ = false;
    if (endReached) {
      indexToStartLoadingNewAssets_ += kEndOfListMark;
    } else {
      indexToStartLoadingNewAssets_ += added;
    }
    currentNofAssets_ = shownCount();
    logLine("reloaded, new number of assets: " + std::to_string(currentNofAssets_));
  };
  if (GalleryScreen* grid = galleryVC.get(); grid && !items.empty()) {
    grid->insertItems(items, finished);
  } else {
    finished();
  }
}

void HVVideoAccessManager::deleteVideos(const std::vector<std::int64_t>& positions, DeletionCaller caller,
                                        std::function<void(bool success)> completion) {
  if (positions.empty()) {
    if (caller == DeletionCaller::gallery && completion) completion(true);
    return;
  }
  std::vector<photos::Asset> assets;
  {
    // The whole list holds the same video at every shown position, and a
    // player page's position may lie beyond the shown part.
    Lock lock(semaphore_);
    for (const std::int64_t p : positions) {
      if (p >= 0 && p < static_cast<std::int64_t>(totalUrlsArray_.size())) {
        assets.push_back(totalUrlsArray_[static_cast<std::size_t>(p)].asset);
      }
    }
  }
  library_.deleteAssets(assets, [completion = std::move(completion)](bool success, const QString& error) {
    if (!success) logLine("deleting videos failed: " + error.toStdString());
    if (completion) dispatch::asyncMain([completion, success] { completion(success); });
  });
}

void HVVideoAccessManager::toggleFavourite(std::int64_t position,
                                           std::function<void(std::optional<photos::Asset>)> completion) {
  const std::optional<UrlAssetVideo> video = totalAt(position);
  if (!video) {
    if (completion) completion(std::nullopt);
    return;
  }
  WorkInFlight::Ticket ticket = background_.enter();
  if (!ticket) return;
  library_.toggleFavorite(video->asset, [this, ticket, id = video->asset.localIdentifier,
                                         completion = std::move(completion)](bool success, const QString& error) {
    if (!success) logLine("changing the favourite failed: " + error.toStdString());
    // Whatever the result, the entry takes the library's state.
    std::optional<photos::Asset> now = library_.fetchAsset(id);
    onMainWhileAlive([this, now, completion] {
      if (now) updateAssets({*now});
      if (completion) completion(now);
    });
  });
}

std::int64_t HVVideoAccessManager::totalCount() const {
  Lock lock(semaphore_);
  return static_cast<std::int64_t>(totalUrlsArray_.size());
}

std::int64_t HVVideoAccessManager::shownCount() const {
  Lock lock(semaphore_);
  return static_cast<std::int64_t>(urlsShown_.size());
}

std::optional<UrlAssetVideo> HVVideoAccessManager::totalAt(std::int64_t position) const {
  Lock lock(semaphore_);
  if (position < 0 || position >= static_cast<std::int64_t>(totalUrlsArray_.size())) return std::nullopt;
  return totalUrlsArray_[static_cast<std::size_t>(position)];
}

std::optional<UrlAssetVideo> HVVideoAccessManager::shownAt(std::int64_t position) const {
  Lock lock(semaphore_);
  if (position < 0 || position >= static_cast<std::int64_t>(urlsShown_.size())) return std::nullopt;
  return urlsShown_[static_cast<std::size_t>(position)];
}

std::optional<std::int64_t> HVVideoAccessManager::positionOf(const QString& localIdentifier) const {
  Lock lock(semaphore_);
  const auto at = indexOf(totalUrlsArray_, localIdentifier);
  return at ? std::optional(static_cast<std::int64_t>(*at)) : std::nullopt;
}

std::vector<UrlAssetVideo> HVVideoAccessManager::totalUrlsArray() const {
  Lock lock(semaphore_);
  return totalUrlsArray_;
}

std::vector<UrlAssetVideo> HVVideoAccessManager::urlsShown() const {
  Lock lock(semaphore_);
  return urlsShown_;
}

std::int64_t HVVideoAccessManager::currentNofAssets() const {
  Lock lock(semaphore_);
  return currentNofAssets_;
}

std::int64_t HVVideoAccessManager::indexToStartLoadingNewAssets() const { return indexToStartLoadingNewAssets_; }

bool HVVideoAccessManager::reloadingData() const { return reloadingData_; }

bool HVVideoAccessManager::allVideosFetched() const {
  Lock lock(semaphore_);
  return !fetching_;
}

}  // namespace tempello::gallery
