#include "platform/photos/PhotoLibrary.h"

#include "platform/base/Paths.h"
#include "platform/photos/LocalPhotoLibrary.h"

namespace tempello::photos {

LibraryLocations LibraryLocations::standard() {
  return {paths::videoLibrary(), paths::data() / "video-library.sqlite", paths::cache() / "thumbnails",
          paths::config() / "video-library-access"};
}

PhotoLibrary& PhotoLibrary::shared() {
  // Never destroyed: observers and requests may still use it while the program ends.
  static PhotoLibrary* const library = open(LibraryLocations::standard()).release();
  return *library;
}

std::unique_ptr<PhotoLibrary> PhotoLibrary::open(LibraryLocations where, std::function<QDateTime()> now) {
  return std::make_unique<LocalPhotoLibrary>(std::move(where), std::move(now));
}

}  // namespace tempello::photos
