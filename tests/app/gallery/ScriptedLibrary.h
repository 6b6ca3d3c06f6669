#pragma once

#include "platform/photos/PhotoLibrary.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace tempello::gallery::testing {

// A library whose answers the test hands out: file requests wait until the
// test answers them, in any order; changes are notices the test sends.
class ScriptedLibrary final : public photos::PhotoLibrary {
 public:
  // Videos "v0" (newest) to "v<count-1>", each with the file "/videos/vN.MOV".
  explicit ScriptedLibrary(int count);

  static photos::Asset video(int n);
  static std::filesystem::path fileOf(int n);

  // File requests asked so far and not yet answered, by local identifier.
  std::vector<QString> pendingRequests() const;
  // Answers the request for that video: its file, or none.
  void answer(const QString& localIdentifier, bool withFile = true);
  void answerAll();
  // From now on requests are answered with the file at once, on the asking thread.
  void answerAtOnce() { answerAtOnce_ = true; }

  // Sends a notice that brings these changes to whoever keeps `before`.
  void notify(const photos::FetchResult& before, photos::ChangeDetails details);
  // The library's list loses these videos; the notice says so.
  void remove(const std::vector<int>& videos);
  // New videos (numbers not yet used) join at the front, newest first.
  void insert(const std::vector<int>& videos);

  std::vector<photos::Asset> deleted() const;

  // PhotoLibrary
  photos::AuthorizationStatus authorizationStatus() const override { return photos::AuthorizationStatus::authorized; }
  void requestAuthorization(std::function<void(photos::AuthorizationStatus)> handler) override {
    handler(photos::AuthorizationStatus::authorized);
  }
  void setAuthorizationPrompt(std::function<bool()>) override {}
  void storeVideo(const std::filesystem::path&, bool, photos::StoreCompletion completion) override {
    completion(std::nullopt, "not here");
  }
  photos::FetchResult fetchVideos() const override;
  std::optional<photos::Asset> fetchAsset(const QString& localIdentifier) const override;
  void registerChangeObserver(photos::ChangeObserver* observer) override;
  void requestPlayableFile(const photos::Asset& asset,
                           std::function<void(std::optional<std::filesystem::path>)> handler) override;
  void requestThumbnail(const photos::Asset&, QSize, photos::ContentMode, std::function<void(QImage)> handler) override {
    handler(QImage());
  }
  void toggleFavorite(const photos::Asset& asset, photos::ChangeCompletion completion) override;
  void deleteAssets(const std::vector<photos::Asset>& assets, photos::ChangeCompletion completion) override;

 private:
  mutable std::mutex mutex_;
  std::vector<photos::Asset> videos_;
  std::vector<std::pair<QString, std::function<void(std::optional<std::filesystem::path>)>>> pending_;
  std::vector<photos::ChangeObserver*> observers_;
  std::vector<photos::Asset> deleted_;
  std::atomic<bool> answerAtOnce_ = false;
};

}  // namespace tempello::gallery::testing
