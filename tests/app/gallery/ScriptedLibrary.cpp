#include "tests/app/gallery/ScriptedLibrary.h"

#include <algorithm>

namespace tempello::gallery::testing {

namespace {

// Hands one change's details to every observer asking about the result it was made for.
class ScriptedChange final : public photos::Change {
 public:
  ScriptedChange(photos::FetchResult before, photos::ChangeDetails details)
      : before_(std::move(before)), details_(std::move(details)) {}
  std::optional<photos::ChangeDetails> changeDetailsFor(const photos::FetchResult& kept) const override {
    std::vector<QString> a, b;
    for (const auto& asset : kept.objects()) a.push_back(asset.localIdentifier);
    for (const auto& asset : before_.objects()) b.push_back(asset.localIdentifier);
    if (a != b) return std::nullopt;
    return details_;
  }

 private:
  photos::FetchResult before_;
  photos::ChangeDetails details_;
};

}  // namespace

ScriptedLibrary::ScriptedLibrary(int count) {
  for (int n = 0; n < count; ++n) videos_.push_back(video(n));
}

photos::Asset ScriptedLibrary::video(int n) {
  photos::Asset asset;
  asset.localIdentifier = QStringLiteral("v%1").arg(n);
  asset.duration = n;
  return asset;
}

std::filesystem::path ScriptedLibrary::fileOf(int n) { return "/videos/v" + std::to_string(n) + ".MOV"; }

std::vector<QString> ScriptedLibrary::pendingRequests() const {
  std::lock_guard lock(mutex_);
  std::vector<QString> ids;
  for (const auto& request : pending_) ids.push_back(request.first);
  return ids;
}

void ScriptedLibrary::answer(const QString& localIdentifier, bool withFile) {
  std::function<void(std::optional<std::filesystem::path>)> handler;
  {
    std::lock_guard lock(mutex_);
    const auto found = std::find_if(pending_.begin(), pending_.end(),
                                    [&](const auto& request) { return request.first == localIdentifier; });
    if (found == pending_.end()) return;
    handler = std::move(found->second);
    pending_.erase(found);
  }
  if (!withFile) {
    handler(std::nullopt);
    return;
  }
  handler("/videos/" + localIdentifier.toStdString() + ".MOV");
}

void ScriptedLibrary::answerAll() {
  for (const QString& id : pendingRequests()) answer(id);
}

void ScriptedLibrary::notify(const photos::FetchResult& before, photos::ChangeDetails details) {
  std::vector<photos::ChangeObserver*> observers;
  {
    std::lock_guard lock(mutex_);
    observers = observers_;
  }
  const ScriptedChange change(before, std::move(details));
  for (photos::ChangeObserver* observer : observers) observer->photoLibraryDidChange(change);
}

void ScriptedLibrary::remove(const std::vector<int>& numbers) {
  const photos::FetchResult before = fetchVideos();
  photos::ChangeDetails details;
  std::vector<int> indexes;
  {
    std::lock_guard lock(mutex_);
    for (int i = 0; i < static_cast<int>(videos_.size()); ++i) {
      for (int n : numbers) {
        if (videos_[i] == video(n)) {
          indexes.push_back(i);
          details.removedObjects.push_back(videos_[i]);
        }
      }
    }
    std::erase_if(videos_, [&](const photos::Asset& asset) {
      return std::any_of(numbers.begin(), numbers.end(), [&](int n) { return asset == video(n); });
    });
    details.fetchResultAfterChanges = photos::FetchResult(videos_);
  }
  if (!indexes.empty()) details.removedIndexes = indexes;
  notify(before, std::move(details));
}

void ScriptedLibrary::insert(const std::vector<int>& numbers) {
  const photos::FetchResult before = fetchVideos();
  photos::ChangeDetails details;
  {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      details.insertedObjects.push_back(video(numbers[i]));
      details.insertedIndexes.push_back(static_cast<int>(i));
    }
    videos_.insert(videos_.begin(), details.insertedObjects.begin(), details.insertedObjects.end());
    details.fetchResultAfterChanges = photos::FetchResult(videos_);
  }
  notify(before, std::move(details));
}

std::vector<photos::Asset> ScriptedLibrary::deleted() const {
  std::lock_guard lock(mutex_);
  return deleted_;
}

photos::FetchResult ScriptedLibrary::fetchVideos() const {
  std::lock_guard lock(mutex_);
  return photos::FetchResult(videos_);
}

std::optional<photos::Asset> ScriptedLibrary::fetchAsset(const QString& localIdentifier) const {
  std::lock_guard lock(mutex_);
  for (const auto& asset : videos_) {
    if (asset.localIdentifier == localIdentifier) return asset;
  }
  return std::nullopt;
}

void ScriptedLibrary::registerChangeObserver(photos::ChangeObserver* observer) {
  std::lock_guard lock(mutex_);
  observers_.push_back(observer);
}

void ScriptedLibrary::requestPlayableFile(const photos::Asset& asset,
                                          std::function<void(std::optional<std::filesystem::path>)> handler) {
  if (answerAtOnce_) {
    handler("/videos/" + asset.localIdentifier.toStdString() + ".MOV");
    return;
  }
  std::lock_guard lock(mutex_);
  pending_.emplace_back(asset.localIdentifier, std::move(handler));
}

void ScriptedLibrary::toggleFavorite(const photos::Asset& asset, photos::ChangeCompletion completion) {
  {
    std::lock_guard lock(mutex_);
    for (auto& kept : videos_) {
      if (kept == asset) kept.isFavorite = !kept.isFavorite;
    }
  }
  completion(true, {});
}

void ScriptedLibrary::deleteAssets(const std::vector<photos::Asset>& assets, photos::ChangeCompletion completion) {
  {
    std::lock_guard lock(mutex_);
    deleted_.insert(deleted_.end(), assets.begin(), assets.end());
  }
  completion(true, {});
}

}  // namespace tempello::gallery::testing
