#include "platform/photos/PhotoLibrary.h"

#include "platform/base/Paths.h"
#include "platform/photos/LocalPhotoLibrary.h"

#include <QByteArray>
#include <atomic>

namespace tempello::photos {

namespace {

// Set once the shared library is made, for shutDownShared().
std::atomic<LocalPhotoLibrary*> sharedLibrary{nullptr};

std::chrono::milliseconds sharedWaitLimit() {
  bool isNumber = false;
  const int seconds = qEnvironmentVariableIntValue("TEMPELLO_LIBRARY_WAIT", &isNumber);
  return isNumber && seconds >= 0 ? std::chrono::seconds(seconds) : PhotoLibrary::kDefaultWaitLimit;
}

}  // namespace

LibraryLocations LibraryLocations::standard() {
  return {paths::videoLibrary(), paths::data() / "video-library.sqlite", paths::cache() / "thumbnails",
          paths::config() / "video-library-access"};
}

PhotoLibrary& PhotoLibrary::shared() {
  // Never destroyed: observers and requests may still use it while the program
  // ends; shutDownShared() stops its work instead.
  static LocalPhotoLibrary* const library = [] {
    auto* made = new LocalPhotoLibrary(LibraryLocations::standard(), {}, sharedWaitLimit());
    sharedLibrary.store(made);
    return made;
  }();
  return *library;
}

void PhotoLibrary::shutDownShared() {
  if (LocalPhotoLibrary* library = sharedLibrary.load()) library->shutDown();
}

std::unique_ptr<PhotoLibrary> PhotoLibrary::open(LibraryLocations where, std::function<QDateTime()> now,
                                                 std::chrono::milliseconds waitLimit) {
  return std::make_unique<LocalPhotoLibrary>(std::move(where), std::move(now), waitLimit);
}

}  // namespace tempello::photos
