/*
 * Lets tests use the photo library as if it answered at once. The AndWait functions start a
 * request, hand the library a callback and block until awaitAnswer has the answer. KeepingObserver
 * collects change notices under a mutex and wakes tests that wait for a certain one. LibraryTest
 * lays out a library below a temporary root, opens it and supplies movies to store.
 */
#include "tests/platform/photos/LibraryTesting.h"

#include "tests/platform/photos/TestMovies.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace tempello::photos::testing {

namespace fs = std::filesystem;

std::optional<Asset> storeAndWait(PhotoLibrary& library, const fs::path& file, bool moveFile, QString* error) {
  using Answer = std::pair<std::optional<Asset>, QString>;
  // The callback takes answer by value, as it may run after the lambda that started the request
  // has returned. Asset and message travel as one pair, because awaitAnswer hands back a single
  // value.
  auto [stored, message] = awaitAnswer<Answer>([&](auto answer) {
    library.storeVideo(file, moveFile, [answer](std::optional<Asset> asset, const QString& failure) {
      answer(Answer{std::move(asset), failure});
    });
  });
  // Written on success too, so a message from an earlier call does not linger in the caller's
  // string.
  if (error != nullptr) *error = message;
  return stored;
}

Completed toggleFavoriteAndWait(PhotoLibrary& library, const Asset& asset) {
  return awaitAnswer<Completed>([&](auto answer) {
    library.toggleFavorite(asset, [answer](bool success, const QString& error) { answer(Completed{success, error}); });
  });
}

Completed deleteAndWait(PhotoLibrary& library, const std::vector<Asset>& assets) {
  return awaitAnswer<Completed>([&](auto answer) {
    library.deleteAssets(assets, [answer](bool success, const QString& error) { answer(Completed{success, error}); });
  });
}

AuthorizationStatus requestAuthorizationAndWait(PhotoLibrary& library) {
  return awaitAnswer<AuthorizationStatus>([&](auto answer) { library.requestAuthorization(answer); });
}

std::optional<fs::path> playableFileAndWait(PhotoLibrary& library, const Asset& asset) {
  return awaitAnswer<std::optional<fs::path>>([&](auto answer) { library.requestPlayableFile(asset, answer); });
}

QImage thumbnailAndWait(PhotoLibrary& library, const Asset& asset, QSize target, ContentMode mode) {
  return awaitAnswer<QImage>([&](auto answer) { library.requestThumbnail(asset, target, mode, answer); });
}

void KeepingObserver::observe(PhotoLibrary& library) {
  {
    // The first result is in place before the observer is registered, so that a notice has
    // something to be compared with. The lock is let go before registering, because a notice takes
    // the same mutex.
    std::lock_guard lock(mutex_);
    kept_ = library.fetchVideos();
  }
  library.registerChangeObserver(this);
}

void KeepingObserver::photoLibraryDidChange(const Change& change) {
  std::lock_guard lock(mutex_);
  auto details = change.changeDetailsFor(kept_);
  // A change that does not affect the kept result is not recorded, so it does not count towards
  // the number waitForChange waits for.
  if (!details) return;
  // Must come before the move below, which empties details. When following, the next change is
  // measured from this result; otherwise it is still measured from the first one.
  if (mode_ == Mode::following) kept_ = details->fetchResultAfterChanges;
  changes_.push_back(std::move(*details));
  arrived_.notify_all();
}

// Counts from 1: waiting for change 1 returns changes_[0]. Notices are kept, so one that came
// before the call is returned at once; after the hang limit the test fails and gets empty details.
ChangeDetails KeepingObserver::waitForChange(int n) {
  std::unique_lock lock(mutex_);
  if (!arrived_.wait_for(lock, kHangLimit, [&] { return static_cast<int>(changes_.size()) >= n; })) {
    ADD_FAILURE() << "change notice " << n << " never came";
    return {};
  }
  return changes_.at(static_cast<std::size_t>(n - 1));
}

ChangeDetails KeepingObserver::waitForChangeTo(const FetchResult& result) {
  // Reads changes_, so it may be called only with the mutex held. It compares identifiers and
  // their order; a result that differs only in a favourite mark matches as well.
  const auto matching = [&] {
    return std::find_if(changes_.begin(), changes_.end(), [&](const ChangeDetails& details) {
      return identifiersOf(details.fetchResultAfterChanges) == identifiersOf(result);
    });
  };
  std::unique_lock lock(mutex_);
  if (!arrived_.wait_for(lock, kHangLimit, [&] { return matching() != changes_.end(); })) {
    ADD_FAILURE() << "no change notice with the expected result";
    return {};
  }
  // Searched again under the same lock, so no notice can have been added since the wait ended.
  return *matching();
}

LibraryLocations LibraryTest::locations() const {
  const fs::path root = root_.path().toStdString();
  // Folder, index, thumbnails and authorization each have their own directory, so a test can
  // remove one and leave the others. Nothing is created here.
  return {root / "Videos", root / "data" / "library.sqlite", root / "cache" / "thumbnails",
          root / "config" / "library-access"};
}

std::unique_ptr<PhotoLibrary> LibraryTest::openLibrary(std::function<QDateTime()> now, bool authorize) const {
  auto library = PhotoLibrary::open(locations(), std::move(now));
  if (authorize) {
    // The prompt has to be set before access is requested, since its answer decides the request.
    library->setAuthorizationPrompt([] { return true; });
    EXPECT_EQ(requestAuthorizationAndWait(*library), AuthorizationStatus::authorized);
  }
  return library;
}

fs::path LibraryTest::inbox() const {
  const fs::path folder = fs::path(root_.path().toStdString()) / "inbox";
  // Does nothing if the folder is there already, so tests may call inbox as often as they like.
  fs::create_directories(folder);
  return folder;
}

fs::path LibraryTest::movieInInbox(const std::string& name) const {
  const fs::path file = inbox() / name;
  copyTestMovie(TestMovie::stripes, file);
  return file;
}

std::vector<std::string> LibraryTest::libraryFolderNames() const {
  std::vector<std::string> names;
  // Throws if the library folder does not exist, so a library must have made it first.
  for (const auto& entry : fs::directory_iterator(locations().folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<QString> identifiersOf(const std::vector<Asset>& assets) {
  std::vector<QString> identifiers;
  for (const Asset& asset : assets) identifiers.push_back(asset.localIdentifier);
  return identifiers;
}

std::string contentsOf(const std::filesystem::path& file) {
  // Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string,
  // the same as an empty file.
  std::ifstream in(file, std::ios::binary);
  std::stringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

std::vector<QString> identifiersOf(const FetchResult& result) { return identifiersOf(result.objects()); }

}  // namespace tempello::photos::testing
